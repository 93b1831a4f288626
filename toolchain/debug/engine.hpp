// The debugger engine: a built program on a session of its own, stepped by instructions, by
// statements (into calls, over them, out of the function) or run to a breakpoint, with the
// frame chain of each core and the reason of every stop. The studio, the terminal debugger and
// the editor's debug adapter all drive the machine through one of these; none has a run loop
// of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "debug/frames.hpp"
#include "result.hpp"
#include "run/session.hpp"

namespace toolchain {

enum class BreakKind {
  address,   // a code address
  line,      // a line of the program's own text: a source line, or a line of an assembly text
  asmline,   // a line of the code text (the assembly text, or an object file's disassembly)
  function,  // a function's first statement (an assembly program's label)
};

struct Breakpoint {
  int id = 0;
  BreakKind kind = BreakKind::address;
  std::int32_t address = -1;              // BreakKind::address
  int line = 0;                           // BreakKind::line and asmline
  std::string function;                   // BreakKind::function
  std::vector<std::int32_t> addresses;    // where it stops (a line: its statements' first words)
  bool verified = false;                  // it stands where code is
};

// Why a call of the engine came back.
enum class StopReason {
  none,        // nothing ran (no program, or the run had ended before the call)
  entry,       // the run stands before its first instruction, on a breakpoint there
  step,        // the step asked for is done
  breakpoint,  // a core reached a breakpoint
  pause,       // pause() asked it to stop
  budget,      // the call ran the instructions it was allowed and stopped between two
  ended,       // the run ended: every core stopped, a run-time error, or the limit
};

struct Stop {
  StopReason reason = StopReason::none;
  int core = -1;       // the core that reached the breakpoint, or that was stepped
  int breakpoint = 0;  // the breakpoint's id
  long executed = 0;   // instructions this call executed
};

// How the run stands between calls.
enum class RunState {
  empty,       // nothing loaded
  ready,       // loaded and started, nothing executed
  paused,      // stopped between instructions (a step, a pause, a budget)
  breakpoint,  // stopped at a breakpoint
  ended,       // the run is over: Session::status tells how
};

class Debugger {
 public:
  // The program must have built. What the run prints is kept up to `keep` bytes.
  explicit Debugger(Program p, std::size_t keep = SIZE_MAX);
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  // A fresh machine with the program loaded and started under the options, or vornsim's
  // refusal of its object file. Breakpoints stay.
  Result<void> start(const RunOptions& options);

  // One instruction: of the run as the schedule picks the core (core -1), or up to and
  // including the next instruction of the given core.
  Stop stepinstruction(int core = -1);
  // Until the core stands on the first instruction of another statement, entering calls;
  // code of no statement (the start-up code, a function's entry and exit code) is passed.
  Stop stepinto(int core, long budget = defaultBudget);
  // The same, but a call the core makes runs through to its return.
  Stop stepover(int core, long budget = defaultBudget);
  // Until the core's function returns to its caller.
  Stop stepout(int core, long budget = defaultBudget);
  // Until a breakpoint, the end of the run, a pause or the budget.
  Stop run(long budget = defaultBudget);
  // Asks a call that runs to stop after its current instruction; safe from another thread.
  void pause() { pausing_ = true; }

  // Breakpoints: each gets an id; the id of one already set where a new one would stand.
  int addbreak(BreakKind kind, std::int32_t value);
  int addbreak(const std::string& function);
  bool removebreak(int id);
  void clearbreaks();
  const std::vector<Breakpoint>& breakpoints() const { return breaks_; }

  RunState state() const;
  const Program& program() const { return program_; }
  const CodeIndex& index() const { return index_; }
  const Session& session() const { return session_; }
  // The frames of a core, innermost first.
  std::vector<Frame> frames(int core) const { return framesof(program_, index_, session_, core); }
  // Each core's last step, and the core that made the run's last step (-1 before the first).
  const std::optional<StepRecord>& last(int core) const { return last_[static_cast<std::size_t>(core)]; }
  int latest() const { return latest_; }
  // The breakpoint of the last stop at one, with the core that stands on it.
  const Stop& laststop() const { return laststop_; }

  // The most instructions a step or a run executes in one call unless told otherwise: a core
  // that waits for ever for the other, or one that is never started, gives up there.
  static constexpr long defaultBudget = 1000000;

 private:
  enum class Mode { into, over, out };
  // Executes the next instruction; false when the run had ended.
  bool advance();
  int breakat(std::int32_t from, std::int32_t pc) const;
  int reached() const;
  // The statement of an address as stepping sees it: a function's entry and exit code has none.
  Place stepplace(std::int32_t addr) const;
  Stop finishstop(Stop s);
  Stop stepstatement(int core, long budget, Mode mode);
  void resolve(Breakpoint& b) const;
  int addresolved(Breakpoint b);

  Program program_;
  CodeIndex index_;
  Session session_;
  std::vector<Breakpoint> breaks_;
  int nextid_ = 1;
  std::array<std::optional<StepRecord>, isa::coreCount> last_;
  int latest_ = -1;
  StepRecord record_;
  bool loaded_ = false;
  bool started_ = false;     // an instruction has run
  bool startedone_ = false;  // the last step started core 1
  Stop laststop_;
  std::atomic<bool> pausing_{false};
};

}  // namespace toolchain
