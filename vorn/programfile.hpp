// The file a command names: its kind by its last extension, its bytes, the program built from
// it, and the files --keep writes beside it. Shared by the commands that take a program.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "diagnose/diagnostics.hpp"
#include "build/program.hpp"

namespace vorn {

// Reads and builds the program a command names. On a name of no known kind, or a file that
// cannot be read, says so on standard error and gives nothing (the usage status follows).
std::optional<toolchain::Program> loadprogram(const std::string& path);

// Writes the stages' files as the three programs would: the .s (compile's output, also after
// its message), the .obj and the listing under the names vornax gives that .s. Says on
// standard error what it could not write; false then.
bool keepfiles(const toolchain::Program& p);

// The checks and the stages before a program runs: prints their findings and diagnostics on
// standard error, and gives the status to end with (statusOk when the program is ready): an
// error of the checks, or a warning under werror, stops it before the assembler speaks.
int prepare(const toolchain::Program& p, bool werror);

// loadprogram and prepare in one, for a command that runs the program at once: nothing when
// it cannot run, with the status to end with in status.
std::optional<toolchain::Program> readyprogram(const std::string& path, bool werror, int& status);

// vornsim's refusal of the program's object file, as a diagnostic; gives statusUsage.
int refused(const toolchain::Program& p, const std::string& message);

// Prints diagnostics on standard error.
void report(const std::vector<toolchain::Diagnostic>& ds);
void report(const toolchain::Diagnostic& d);

}  // namespace vorn
