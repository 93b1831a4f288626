// The checks the compiler does not make, on a source that compiled: names the assembler
// keeps for itself (its mnemonics, registers, the compiler's labels, another name in another
// case), a function declared and defined with different parameters (errors); calls with
// another count of arguments than the callee's parameters, a local assigned and never read,
// && mixed with || without parentheses, a byte-order mark (warnings).
#pragma once

#include <vector>

#include "diagnose/diagnostics.hpp"
#include "build/program.hpp"

namespace toolchain {

// The checks' diagnostics, errors and warnings, in the order of the source. For a program
// built with a driver, those of the source as the program holds it: the driver's own
// definitions and the source's main, which the driver's replaced, are not judged.
std::vector<Diagnostic> check(const Program& p);

// How many of them are errors and warnings.
struct Counts {
  int errors = 0;
  int warnings = 0;
};
Counts count(const std::vector<Diagnostic>& ds);

}  // namespace toolchain
