// The file a command names: its kind by its last extension, its bytes, the program built from
// it, and the files --keep writes beside it. Shared by the commands that take a program.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "build/program.hpp"
#include "diagnose/diagnostics.hpp"
#include "result.hpp"
#include "statuses.hpp"

namespace vorn {

// A program as a command has it: built, or the status to end with, what went wrong having
// been said on standard error.
using Loaded = toolchain::Result<toolchain::Program, Status>;

// Reads and builds the program a command names. A name of no known kind, or a file that
// cannot be read, is said and ends with the usage status.
Loaded loadprogram(const std::string& path);

// Writes the stages' files as the three programs would: the .s (compile's output, also after
// its message), the .obj and the listing under the names vornax gives that .s. Says on
// standard error what it could not write; false then.
bool keepfiles(const toolchain::Program& p);

// The checks and the stages before a program runs: prints their findings and diagnostics on
// standard error, and gives the status to end with (statusOk when the program is ready): an
// error of the checks, or a warning under werror, stops it before the assembler speaks.
Status prepare(const toolchain::Program& p, bool werror);

// loadprogram and prepare in one, for a command that runs the program at once: the status
// to end with when it cannot run.
Loaded readyprogram(const std::string& path, bool werror);

// vornsim's refusal of the program's object file, as a diagnostic; gives statusUsage.
int refused(const toolchain::Program& p, const std::string& message);

// Whether all that was written to standard output reached it; if not, says "WHO: cannot
// write standard output" on standard error.
bool written(std::string_view who);

// Prints diagnostics on standard error.
void report(const std::vector<toolchain::Diagnostic>& ds);
void report(const toolchain::Diagnostic& d);

}  // namespace vorn
