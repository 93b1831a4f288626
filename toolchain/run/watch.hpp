// The checks of a run that the machine does not make, made on each step a session executes,
// through its step records: the stack running into the next region of memory, a store into a
// global array's word outside the array, a read of a local that no statement of its call has
// assigned, and core 1 started at an address that is no label. The regions are those the
// compiler lays out for core 0: the argument stack from 10000 up to the frames at 10501, the
// frames up to the heap at 15000; core 1's stack is where its start code puts sp and fp, and
// for it only the heap and the end of memory count. Findings are words for after the run (a
// trace shows each at its step); under --werror the first ends the run as a run-time error
// at its instruction. The watch's state is a plain value that a snapshot of the session can
// carry beside the machine.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "diagnose/diagnostics.hpp"
#include "run/session.hpp"

namespace toolchain {

enum class WatchKind {
  overflow,   // the stack ran into the next region
  outside,    // a store into an array's word past its end or before its start
  unset,      // a read of a local no statement of its call assigned
  badstart,   // core 1 started at an address that is no label
};

struct WatchFinding {
  WatchKind kind = WatchKind::overflow;
  int core = 0;
  long step = 0;
  std::int32_t pc = 0;  // the instruction's address
  int line = 0;         // the line of the program's own text it stands at (0: none)
  std::string message;
  std::string hint;
};

// One call a core is in: the function's number in the code index and the registers the call
// has assigned (its parameters by the entry code, the rest by its statements).
struct WatchedCall {
  std::uint32_t function = 0;
  std::uint32_t assigned = 0;
};

// What the watch keeps of a run: the plain value a snapshot saves.
struct WatchState {
  std::array<std::vector<WatchedCall>, isa::coreCount> calls;
  std::array<std::int32_t, isa::coreCount> ceiling{};  // where a core's stack must stop; 0 before its start
  std::array<std::int32_t, isa::coreCount> sp{};       // each core's sp and fp after its last step that moved one
  std::array<std::int32_t, isa::coreCount> fp{};
  bool overflowed = false;                             // said once: after it the frames are no longer calls
  std::vector<std::uint32_t> said;                     // by function: the locals whose reading was told
  std::vector<std::int32_t> stores;                    // the stores outside an array that were told
  std::vector<WatchFinding> findings;
  long found = 0;  // findings.size(), kept apart for the test at every step
};

// What the watch reads of a step's word, worked out once for each word the object file
// loads (and again for a word the program wrote over its code).
struct WatchStep {
  // What a step needs beyond the reads and writes of its function's locals.
  enum Rare : std::uint8_t {
    entry = 1,   // a compiled function's first instruction
    leaves = 2,  // the exit code's ret
    array = 4,   // a store "st rV @array rI" into a global array
    starts = 8,  // trap 15, which starts core 1
    stack = 16,  // it moves sp or fp, or stores through fp
  };
  std::int32_t word = 0;
  std::uint32_t function = 0;  // its number in the code index
  std::uint32_t reads = 0;     // the locals of a checked function its statement code reads
  std::uint32_t writes = 0;    // the registers it writes
  std::int32_t global = -1;    // for a store into an array, the array's index among the globals
  bool frame = false;          // the entry or exit code of a compiled function
  std::uint8_t rare = 0;
};

class RunWatch {
 public:
  // The program (built) and its code index must outlive the watch.
  RunWatch(const Program& p, const CodeIndex& index);

  // Looks at the step the session has just executed; the number of findings it made there
  // (the newest at the end of findings()). It reads the core's registers from the session,
  // so a record without them (StepRecord::registers false) is enough.
  std::size_t observe(const StepRecord& r, const Session& s);

  const std::vector<WatchFinding>& findings() const { return state_.findings; }

  // The whole state, and the watch as it was when it saved it.
  const WatchState& save() const { return state_; }
  void restore(const WatchState& s) { state_ = s; }

  // A finding as a diagnostic: a warning, or under werror a run-time error.
  Diagnostic diagnostic(const WatchFinding& f, Severity severity) const;

  struct Tables;
  using Step = WatchStep;

 private:
  [[gnu::noinline]] const Step& rewritten(const Step& loaded, std::int32_t word);
  void code(const StepRecord& r, const Session& s, const Step& w);
  [[gnu::noinline]] void stack(const StepRecord& r, const Session& s, std::int32_t sp, std::int32_t fp);
  [[gnu::noinline]] void store(const StepRecord& r, const Step& w, const Session& s);
  [[gnu::noinline]] void unset(const StepRecord& r, const Step& w, std::uint32_t unset);
  [[gnu::noinline]] void started(const StepRecord& r, const Session& s);
  void add(const StepRecord& r, WatchKind kind, std::string message, std::string hint);

  const Program* program_;
  const CodeIndex* index_;
  std::shared_ptr<const Tables> tables_;  // what the program's code and globals tell, shared by copies
  WatchState state_;
  Step written_;  // the row of a word the program wrote over its code
};

// Runs the session to its end with the watch on every step (no watch: the plain run). Under
// werror the first finding ends the run at its instruction as a run-time error.
void finishwatched(Session& s, RunWatch* w, bool werror);

}  // namespace toolchain
