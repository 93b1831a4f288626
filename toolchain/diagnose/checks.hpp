// The checks the compiler does not make, on a source: one table of them (checktable), each
// with its name and what it finds, from which `vorn check`'s help is written.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "build/program.hpp"
#include "diagnose/diagnostics.hpp"

namespace toolchain {

struct CheckRow {
  std::string_view name;         // as the help lists it: "unused locals"
  std::string_view description;  // what it finds, on one line, and whether that is an error or a warning
};

// Every check, in the order the help lists them.
std::span<const CheckRow> checktable();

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
