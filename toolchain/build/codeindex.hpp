// Where each code word of a built program came from, worked out once per program from the
// stages' records so that every question about an address is a lookup: its line of the
// assembly text, its statement and function in the source, the statement the disassembler
// writes for it; each function's entry and the frame its entry code builds; each line of the
// listing's line of the assembly. The trace, the diagnostics, the debugger and the studio all
// read a program's code through one of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "build/disassemble.hpp"
#include "build/program.hpp"
#include "build/record.hpp"

namespace toolchain {

// A function of the program as the code shows it: its entry and, when its entry code is the
// compiler's, the frame that code builds (the registers r1..rH it saves above the caller's
// fp, fp moved up by H + 1, the return address at the new fp).
struct FunctionCode {
  std::string name;          // the compiler's name, or the label as vornax keeps it
  int symbol = 0;            // the compiler's index of a compiled function; 0 otherwise
  std::int32_t entry = -1;   // its first instruction
  std::int32_t end = -1;     // just past its last instruction
  int saved = -1;            // H, the registers its entry code saves; -1 when the code builds no frame
  std::int32_t framed = -1;  // the first address at which its frame stands (after "st rads @0 fp")
  std::int32_t unframed = -1;  // the address of its "sub fp fp": from just after it the frame is gone
};

class CodeIndex {
 public:
  explicit CodeIndex(const Program& p);

  bool assembly() const { return kind_ == Kind::assembly; }
  Kind kind() const { return kind_; }
  std::int32_t codestart() const { return codestart_; }
  std::size_t size() const { return words_.size(); }
  bool incode(std::int32_t addr) const { return index(addr) >= 0; }

  // The line of the assembly text (from 1) that made the word at addr; 0 for none (and for
  // every word of an object file).
  int asmline(std::int32_t addr) const;
  // The line of the code text (the assembly text of a source or assembly program, the
  // disassembly of an object file) that holds the word at addr; 0 for none.
  int codeline(std::int32_t addr) const;
  // The line of the program's own text the word came from: the source's statement line, the
  // assembly text's line; 0 for an object file and for code of no statement.
  int line(std::int32_t addr) const;
  // The statement the word belongs to: its place in a source (the function's header for its
  // entry and exit code), its line in an assembly text or a disassembly; no place for none.
  Place statement(std::int32_t addr) const;
  // What the compiler was at when it wrote the word (a source's words only).
  LineOrigin origin(std::int32_t addr) const;
  // Whether the word is a compiled function's entry or exit code, which stands at the
  // function's header rather than at a statement of its body.
  bool framecode(std::int32_t addr) const;

  // The function's number at addr: 0 for none, else an index into names() and functions().
  std::size_t function(std::int32_t addr) const;
  // The functions by number, "" first (none).
  const std::vector<std::string>& names() const { return names_; }
  const FunctionCode& functioncode(std::size_t f) const { return functions_[f]; }
  // A function's number by the name a user typed (labels in any case); 0 when it has none.
  std::size_t find(std::string_view name) const;
  // The function's name at addr ("" for none).
  const std::string& functionat(std::int32_t addr) const { return names_[function(addr)]; }

  // The statement `vorn dis` writes for the word at addr, jump targets by label, while the
  // word there is still the one the object file loads; "" otherwise (a word the program
  // wrote, an address outside the code, a word no statement form writes).
  std::string_view instruction(std::int32_t addr, std::int32_t word) const;
  // The word the object file loads at addr (0 outside the code) and its statement.
  std::int32_t loaded(std::int32_t addr) const;
  std::string_view text(std::int32_t addr) const { return instruction(addr, loaded(addr)); }

  // The code text and, for each line of the listing, the line of the assembly text it lists
  // (a label on a line of its own lists that line, though its address is the next word's).
  const std::string& codetext() const { return codetext_; }
  const std::vector<int>& listinglines() const { return listinglines_; }
  // For each line of the listing, the address it shows.
  const std::vector<std::int32_t>& listingaddresses() const { return listingaddresses_; }
  // For each line of the code text, the line of the program's own text it comes from (0:
  // none): a compiled line's statement, an assembly program's line itself; empty for an
  // object file, whose own text is not linked to its disassembly.
  const std::vector<int>& codesource() const { return codesource_; }

 private:
  struct Word {
    int asmline = 0;
    int codeline = 0;
    LineOrigin origin;
    std::size_t function = 0;
    bool framecode = false;
  };
  // The index of addr in the tables, or -1 outside the code.
  std::int64_t index(std::int32_t addr) const;

  Kind kind_;
  std::int32_t codestart_ = 0;
  std::vector<Word> words_;
  std::vector<std::string> names_{""};
  std::vector<FunctionCode> functions_{FunctionCode{}};
  std::vector<CodeStatement> statements_;  // the words as the disassembler writes them
  std::string codetext_;
  std::vector<int> listinglines_;
  std::vector<std::int32_t> listingaddresses_;
  std::vector<int> codesource_;
};

}  // namespace toolchain
