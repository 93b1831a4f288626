// The simulated vorn machine: shared memory, two cores, and the execution of one
// instruction. All of a run's state lives in one Machine, which vornsim's main owns and hands
// to the loader, the run loop and the traps; a caller may keep as many machines as it likes.
#pragma once

#include "exit.hpp"
#include "isa.hpp"

#include <array>
#include <cstdint>
#include <cstdio>

namespace vornsim {

struct Core {
  std::int32_t pc = 0;  // address of the next instruction to fetch
  std::int32_t ir = 0;  // the instruction word being executed
  std::array<std::int32_t, isa::regCount> reg{};
  std::int32_t icount = 0;  // instructions fetched since the program began
  bool active = false;      // the core executes only while this is set
};

// The last run-time error, kept for a caller that reports it in its own words.
struct RunError {
  const char* text = nullptr;  // "divide by zero", ...; nullptr while there was none
  std::int32_t at = 0;         // the address of the instruction
};

struct Machine {
  std::array<std::int32_t, isa::memSize> mem{};
  std::array<Core, isa::coreCount> core{};
  std::int32_t heapptr = 0;   // next address that trap 14 hands out
  std::FILE* out = stdout;    // what the program prints through traps 1-3
  std::FILE* notes = stdout;  // the load line, stop lines and messages: out, for vornsim
  RunError error;
};

// One memory word an instruction wrote, as a tracer sees it.
struct MemWrite {
  std::int32_t addr;
  std::int32_t old;
  std::int32_t value;
};

using vorn::Exit;

inline constexpr int errorStatus = 1;

// Puts the whole machine back into its start state (memory and cores zero) and makes
// `out` the place where the run prints, its messages included.
void resetmachine(Machine& m, std::FILE* out);
// The same with the program's own output and the simulator's messages apart.
void resetmachine(Machine& m, std::FILE* out, std::FILE* notes);

// Prints `text` as it stands on the machine's notes and ends the run with the error status.
[[noreturn]] void fail(Machine& m, const char* text);

// A fatal error while the program runs: "error: <text> at <address>".
[[noreturn]] void simerror(Machine& m, const char* text, std::int32_t at);

// Carries out one instruction of core n (0 or 1).
void execute(Machine& m, int n);

// The same, and tells what it wrote to memory: no instruction writes more than one word.
// Gives false when it wrote none.
bool executewatched(Machine& m, int n, MemWrite& write);

}  // namespace vornsim
