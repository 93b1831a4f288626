// A submission built for a test: as it is, or with its own main taken out by the parser and
// a test's main after its functions; what keeps it from running, in the grader's words; the
// warnings `vorn check` gives for the program built; its globals.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "results.hpp"

namespace grader {

using toolchain::Global;

struct Built {
  toolchain::Program program;   // the stages as far as they went; program.object when it built
  Cause cause = Cause::none;    // why it cannot run; none when it can
  std::string message;          // the same in words; with Cause::testmain, compile's words alone
  int mainline = 0;             // with Cause::testmain, the line of the test's main compile stopped at
  std::string missing;          // with Cause::missing, the function the test's main calls
  std::vector<std::string> warnings;  // the checks' warnings of the program, a line each
  std::vector<Global> globals;  // a compiled program's globals, in declaration order
  // The program's code, indexed once for every test that runs it (the run-time checks, a
  // fault's place); null when it did not build.
  std::shared_ptr<const toolchain::CodeIndex> index;
};

// A source built for a test: with no main source, exactly as toolchain::build builds it;
// with one, the submission's functions and globals, its own main replaced by the parser
// with the test's, the main source's own definitions after them. A main source that
// defines a function the submission defines too (other than main) is a clash. An error of the
// checks keeps the program from running, as `vorn run` refuses it; the warnings are those of
// the program as built, the submission's own main left out when a test's replaced it. An
// assembly text or object file is built as it is, and takes no main source.
Built buildfortest(std::string_view path, toolchain::Kind kind, std::string_view source,
                   const std::optional<std::string>& mainsource);

}  // namespace grader
