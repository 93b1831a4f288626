// The run: the machine's start state and the loop that interleaves the two cores.
#pragma once

#include "machine.hpp"

namespace vornsim {

// Most instructions a core may execute; the pass in which one core passes it ends the run.
inline constexpr int instructionLimit = 10000;

// Gives the loaded machine its start state: core 0 at 100, the heap at its start.
void startstate(Machine& m);

// Runs the cores in strict alternation until both have stopped or one has passed the
// instruction limit.
void run(Machine& m);

}  // namespace vornsim
