// A program named on vorn's command line: the file read, its kind told by its last
// extension, and built through the stages it needs. What vorn says when it cannot, and the
// stages' own messages after a build that failed, until the diagnostics speak for them.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "program.hpp"

namespace toolchain {

struct OpenedProgram {
  std::optional<Program> program;  // read and built, or stopped at a stage (program->failed)
  std::string error;               // why there is none: one line for standard error
};

// Reads the file at path and builds it. A name without .vn, .s or .obj, a missing file, a
// folder or a file that cannot be read give no program and the reason.
OpenedProgram openprogram(std::string_view path);

// Prints on err what compile or vornax printed when the build stopped, and gives the
// status to end with: 1 for compile, 2 for vornax.
int reportfailedbuild(const Program& p, std::FILE* err);

// vornsim's refusal of a program's object file ("not vorn object", "bad object file") in
// plain words, one line for standard error.
std::string refusal(std::string_view path, std::string_view message);

}  // namespace toolchain
