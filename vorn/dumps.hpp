// What `vorn run` shows of the machine after a run when asked: both cores' registers by
// name (--dump-regs), a range of memory words as numbers and as characters (--dump-mem) and
// a compiled program's globals by name (--dump-globals).
#pragma once

#include <cstdio>

#include "commandline.hpp"
#include "build/program.hpp"
#include "run/session.hpp"

namespace vorn {

// Prints the dumps the options ask for on err, from the machine as the run left it.
void printdumps(const RunArgs& a, const toolchain::Program& p, const toolchain::Session& s, std::FILE* err);

}  // namespace vorn
