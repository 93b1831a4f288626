// One run of an object file on the machine, an instruction at a time, through vornsim's own
// loader and execute: the run loop of vornsim with an instruction limit of the caller's
// choosing and a choice of schedules for the two cores. A tracer watches each step; the
// front end, the grader and the web page all run programs through it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "outbuffer.hpp"
#include "schedule.hpp"
#include "simulator/machine.hpp"

namespace toolchain {

inline constexpr int defaultLimit = 10000;  // vornsim's instruction limit per core

struct RunOptions {
  int limit = defaultLimit;  // a core may execute this many instructions; one more ends the run
  Schedule schedule = Schedule::alternate;
  std::uint64_t seed = 0;  // the random schedule's seed
};

// How a core's part in the run ended.
enum class CoreEnd {
  none,     // it never ran (core 1 not started)
  stopped,  // trap 0
  limit,    // its count went above the limit
  fault,    // a run-time error ended the run
  running,  // still active when the other core ended the run
};

struct CoreReport {
  CoreEnd end = CoreEnd::none;
  std::int32_t count = 0;  // instructions it executed
};

// A run-time error, as vornsim found it.
struct Fault {
  int core = 0;
  std::int32_t at = 0;    // the instruction's address (a fetch outside memory: the pc)
  std::string text;       // vornsim's words: "divide by zero", "address out of range", ...
  std::int32_t word = 0;  // the instruction word, 0 when the fetch itself failed
  bool fetch = false;     // the address was outside memory when the instruction was fetched
};

// One executed instruction, as a tracer sees it.
struct StepRecord {
  long number = 0;  // from 1
  int core = 0;
  std::int32_t pc = 0;    // its address
  std::int32_t word = 0;  // the instruction word executed (0 if the fetch failed)
  std::array<std::int32_t, isa::regCount> before{};
  std::array<std::int32_t, isa::regCount> after{};
  bool wrote = false;  // it stored a memory word
  vornsim::MemWrite write{};
};

// How a run ended; the values are vorn's exit statuses for it.
enum RunEnd : int {
  runStopped = 0,  // every core that ran stopped
  runFault = 3,    // a run-time error
  runLimit = 4,    // the instruction limit
};

class Session {
 public:
  // out receives what the program prints through traps 1-3; notes receives vornsim's own
  // lines (load messages, stop lines, run-time errors); both may be the same stream, and
  // nullptr drops what would go there.
  Session(std::FILE* out, std::FILE* notes);

  // A fresh machine with the object file's text loaded: nothing, or vornsim's message
  // ("not vorn object", "bad object file").
  std::optional<std::string> load(std::string_view object);

  // Starts the loaded program: core 0 at 100, core 1 idle.
  void start(const RunOptions& options);

  // Executes the next instruction under the schedule; false when the run had already
  // ended. A record, when given, is filled in for the instruction executed.
  bool step(StepRecord* record = nullptr);

  // Runs to the end.
  void finish();

  bool ended() const { return ended_; }
  CoreReport core(int n) const;
  const std::optional<Fault>& fault() const { return fault_; }
  long steps() const { return steps_; }
  const RunOptions& options() const { return options_; }
  // The address of the instruction a core executed before its last one (-1 for none): for a
  // fetch outside memory, the jump or return that led there.
  std::int32_t previous(int n) const { return previous_[static_cast<std::size_t>(n)]; }

  // How the run ended, as vorn's exit status.
  RunEnd status() const;

 private:
  // The core that runs next, or -1 when the run ends here (none active, or a pass that took
  // a core above the limit under alternate).
  int nextcore();
  void execute(int n, StepRecord* record);
  void end();

  std::FILE* out_;
  std::FILE* notes_;
  RunOptions options_;
  SplitMix64 random_{0};
  int phase_ = 0;  // alternate: 0 core 0's turn in the pass, 1 core 1's, 2 the pass is done
  bool ended_ = true;
  bool overlimit_ = false;
  bool ran_[isa::coreCount] = {false, false};
  std::optional<Fault> fault_;
  long steps_ = 0;
  std::array<std::int32_t, isa::coreCount> last_{};      // each core's last instruction
  std::array<std::int32_t, isa::coreCount> previous_{};  // the one before it
};

}  // namespace toolchain
