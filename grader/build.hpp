// A submission built for a test: as it is, or with its own main taken out by the parser and
// a test's main after its functions; the warnings `vorn check` gives for it; its globals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/program.hpp"

namespace grader {

using toolchain::Global;

struct Built {
  toolchain::Program program;   // the stages as far as they went; program.object when it built
  std::string message;          // why it did not build, in the grader's words; empty when it did
  int warnings = 0;             // warningcount of the program
  std::vector<Global> globals;  // a compiled program's globals, in declaration order
};

// A source built for a test: with no main source, exactly as toolchain::build builds it;
// with one, the submission's functions and globals, its own main replaced by the parser
// with the test's, the main source's own definitions after them. A main source that
// defines a function the submission defines too (other than main) is a clash. An assembly
// text or object file is built as it is, and takes no main source.
Built buildfortest(std::string_view path, toolchain::Kind kind, std::string_view source,
                   const std::optional<std::string>& mainsource);
// The same, for a grader that has built the submission without a main already: with a main
// source, the warnings are ownwarnings, those of that build (without one it counts them).
Built buildfortest(std::string_view path, toolchain::Kind kind, std::string_view source,
                   const std::optional<std::string>& mainsource, int ownwarnings);

// The warnings `vorn check` gives for a program.
int warningcount(const toolchain::Program& p);

}  // namespace grader
