// What `vorn run` shows of the machine after a run when asked: both cores' registers by
// name (--dump-regs), a range of memory words as numbers and as characters (--dump-mem) and
// a compiled program's globals by name (--dump-globals).
#pragma once

#include <cstdio>
#include <optional>
#include <utility>

#include "build/program.hpp"
#include "run/session.hpp"

namespace vorn {

// The dumps asked for.
struct Dumps {
  bool regs = false;
  std::optional<std::pair<int, int>> mem;  // the words FROM to TO
  bool globals = false;
};

// Prints the dumps asked for on err, from the machine as the run left it.
void printdumps(const Dumps& a, const toolchain::Program& p, const toolchain::Session& s, std::FILE* err);

}  // namespace vorn
