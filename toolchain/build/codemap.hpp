// Where each code word of a built program came from, worked out once before a trace so that
// each step costs a lookup: the line (the source's for a compiled program, the assembly
// text's for an assembly program), the function (the compiler's, or the label at or before
// the word; an object file has neither), and the statement the disassembler writes for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "build/disassemble.hpp"
#include "build/program.hpp"

namespace toolchain {

class CodeMap {
 public:
  explicit CodeMap(const Program& p);

  // The line the word at addr came from; 0 for none.
  int line(std::int32_t addr) const;
  // The function's number at addr: 0 for none, else an index into names().
  std::size_t function(std::int32_t addr) const;
  // The functions by number, "" first (none).
  const std::vector<std::string>& names() const { return names_; }
  // A function's number by the name a user typed (labels in any case); 0 when it has none.
  std::size_t find(std::string_view name) const;
  bool assembly() const { return assembly_; }
  // The statement `vorn dis` writes for the word at addr, jump targets by label, while the
  // word there is still the one the object file loads; "" otherwise (a word the program
  // wrote, an address outside the code, a word no statement form writes).
  std::string_view statement(std::int32_t addr, std::int32_t word) const;

 private:
  // The index of addr in the tables, or -1 outside the code.
  std::int64_t index(std::int32_t addr) const;

  std::vector<int> lines_;
  std::vector<std::size_t> functions_;
  std::vector<std::string> names_{""};
  bool assembly_ = false;
  std::int32_t codestart_ = 0;             // of the code section
  std::vector<CodeStatement> statements_;  // its words as the disassembler writes them
};

}  // namespace toolchain
