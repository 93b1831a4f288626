// The frame chain of a core: the function it is in, the function that called that one, and so
// on out to main, each with its source line and its locals by name. A compiled function keeps
// its locals in registers and, on entry, saves the registers it uses above its caller's fp; so
// the innermost frame's locals are the core's registers, and an outer frame's are the words
// the frames inside it saved (or, for a register none of them saved, the register itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "run/session.hpp"

namespace toolchain {

struct LocalValue {
  std::string name;
  int reg = 0;
  std::int32_t value = 0;
};

struct Frame {
  std::string function;  // "" for code of no function
  std::int32_t pc = 0;   // the next instruction of the innermost frame, the return address of the others
  Place place;           // the statement at pc (no place for code of no statement)
  int line = 0;          // the line of the program's own text (CodeIndex::line)
  std::int32_t fp = 0;   // the frame pointer of the frame
  std::vector<LocalValue> locals;  // parameters first, then the locals
};

// Frames beyond this many are not followed unless asked: a chain that runs on is a frame
// pointer the program overwrote, not calls.
inline constexpr int deepestFrames = 4096;

// The frames of core n, innermost first, at most `deepest` of them; one frame for an assembly
// program or an object file (its label, or none), and for a compiled program whose core stands
// in code of no function.
std::vector<Frame> framesof(const Program& p, const CodeIndex& index, const Session& s, int n,
                            int deepest = deepestFrames);

}  // namespace toolchain
