// A traced run: the session's steps one at a time, each with what it printed, the line and
// the function it came from; and, for the end of a trace, how many instructions each
// function executed on each core and how much of the heap the run took. It watches the
// machine through the session's step records only: no second machine, no look at memory
// beyond the word an instruction wrote.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build/codeindex.hpp"
#include "text/memfile.hpp"
#include "build/program.hpp"
#include "run/session.hpp"

namespace toolchain {

// One executed instruction as a trace shows it.
struct TracedStep {
  StepRecord record;
  std::string out;           // what the program printed (traps 1 to 3)
  std::string note;          // vornsim's own line: a stop line, a run-time error
  bool fault = false;        // the instruction ended the run with a run-time error
  bool outside = false;      // ... because its address lies outside memory: no word was fetched
  int line = 0;              // CodeIndex::line of its address
  std::size_t function = 0;  // CodeIndex::function of its address
};

// The instruction of a step as `vorn dis` writes it (jump targets by label while the word is
// the object file's), or why there was no word.
std::string instructionof(const TracedStep& s, const CodeIndex& map);

// How many instructions a function executed on each core.
struct FunctionCount {
  std::size_t function = 0;  // its number in the code map
  std::array<long, isa::coreCount> count{};
};

class Tracer {
 public:
  // The program must have built.
  explicit Tracer(const Program& p);
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  // Loads the program's object file, or gives vornsim's refusal.
  Result<void> load();
  void start(const RunOptions& options);
  // The next step, or false when the run has ended.
  bool step(TracedStep& s);

  const Session& session() const { return session_; }
  const CodeIndex& codemap() const { return map_; }
  // The functions that ran, most instructions first, then in the order of their numbers.
  std::vector<FunctionCount> functioncounts() const;
  // Words trap 14 handed out in the run.
  std::int32_t heapused() const;

 private:
  const Program& program_;
  CodeIndex map_;
  MemOut out_;
  MemOut notes_;
  Session session_;
  std::vector<FunctionCount> counts_;  // by function number
};

}  // namespace toolchain
