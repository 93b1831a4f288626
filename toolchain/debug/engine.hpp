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
#include "debug/history.hpp"
#include "result.hpp"
#include "run/session.hpp"
#include "run/watch.hpp"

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

// What a watchpoint watches: memory words, or a register of a core.
struct Watch {
  int id = 0;
  std::int32_t from = -1, to = -1;  // the words from..to; -1 for a register
  int core = 0;
  int reg = 0;
  std::string name;  // as the user named it
};

// Why a call of the engine came back.
enum class StopReason {
  none,        // nothing ran (no program, or the run had ended before the call)
  entry,       // the run stands before its first instruction, on a breakpoint there
  step,        // the step asked for is done
  breakpoint,  // a core reached a breakpoint
  pause,       // pause() asked it to stop
  watch,       // a watched word or register changed
  budget,      // the call ran the instructions it was allowed and stopped between two
  ended,       // the run ended: every core stopped, a run-time error, or the limit
  start,       // going back, it came to the start of the run
};

struct Stop {
  StopReason reason = StopReason::none;
  int core = -1;       // the core that reached the breakpoint, or that was stepped
  int breakpoint = 0;  // the breakpoint's id, or the watchpoint's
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
  // The program must have built. What the run prints is kept up to `keep` bytes; a snapshot
  // is kept every `interval` steps for going back.
  explicit Debugger(Program p, std::size_t keep = SIZE_MAX, long interval = History::defaultInterval);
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

  // Going back. Each puts the run where it stood after a step of its past, exactly as it was
  // then (memory, registers, what it printed, where the schedule stood).
  // The run as it stood after n steps (0: before the first); forward of where it stands the
  // run goes on to step n, breakpoints aside.
  Stop gotostep(long n);
  // Undoes the run's last instruction (core -1), or the given core's last one.
  Stop stepback(int core = -1);
  // Back to where a step into would have stopped before: the start of the statement the core
  // is in, or of the one before it; reversenext passes by the calls the core made, and
  // reversefinish goes back to the call of the function it is in.
  Stop reversestep(int core);
  Stop reversenext(int core);
  Stop reversefinish(int core);
  // Back to the last step at which a core reached a breakpoint, or to the start of the run.
  Stop reversecontinue();
  const History& history() const { return history_; }
  // What the core's next instruction will do: the record of its step, found by running on to
  // it (the other core's steps between, breakpoints aside) and coming back; nothing when the
  // run ends first, the core is not active, or it does not run within the budget.
  std::optional<StepRecord> nextstep(int core, long budget = defaultBudget);
  // The last step, at or before the one the run stands at, that executed the word at pc; the
  // run is left where it stood. Nothing when no step remembered ran it.
  std::optional<StepRecord> lastran(std::int32_t pc);

  // Who wrote a register of a core last, at or before the step the run stands at; with fp
  // given, only writes made while the core's fp was that (the frame of a local), a function's
  // exit code that restores the register aside. Nothing when no step wrote it.
  std::optional<StepRecord> lastregwrite(int core, int reg, std::optional<std::int32_t> fp = std::nullopt);
  // The register's writes, the latest first, at most `most`.
  std::vector<StepRecord> regwrites(int core, int reg, std::size_t most,
                                    std::optional<std::int32_t> fp = std::nullopt);

  // Breakpoints: each gets an id; the id of one already set where a new one would stand.
  int addbreak(BreakKind kind, std::int32_t value);
  int addbreak(const std::string& function);
  bool removebreak(int id);
  void clearbreaks();
  const std::vector<Breakpoint>& breakpoints() const { return breaks_; }
  // Watchpoints share the breakpoints' ids: a run stops after a step that changed what one
  // watches (going back, at the last step that did).
  int addwatch(Watch w);
  const std::vector<Watch>& watches() const { return watches_; }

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
  // The run's watch (the checks the machine does not make), up to the step the run stands at.
  const RunWatch& runwatch() const { return *runwatch_; }

  // The most instructions a step or a run executes in one call unless told otherwise: a core
  // that waits for ever for the other, or one that is never started, gives up there.
  static constexpr long defaultBudget = 1000000;

 private:
  enum class Mode { into, over, out };
  // Executes the next instruction; false when the run had ended.
  bool advance();
  int breakat(std::int32_t from, std::int32_t pc) const;
  int reached() const;
  // The watchpoint whose word or register the step just made changed, 0 for none.
  int changed() const;
  // Whether the step just made reached a breakpoint or changed what a watch watches: then s
  // tells which.
  bool stopsat(Stop& s) const;
  // One instruction of a call that runs on: on when the call goes on, stop when a pause, a
  // breakpoint or a watch stops it there (s says which), end when the run has ended.
  enum class Go { on, stop, end };
  Go onestep(Stop& s);
  // The statement of an address as stepping sees it: a function's entry and exit code has none.
  Place stepplace(std::int32_t addr) const;
  Stop finishstop(Stop s);
  Stop stepstatement(int core, long budget, Mode mode);
  void resolve(Breakpoint& b) const;
  int addresolved(Breakpoint b);
  // Runs forward to step n, breakpoints aside.
  void forwardto(long n);
  // Puts the run at step n from the nearest snapshot at or before it.
  void travel(long n);
  // The latest step t before `before` (1 <= t < before) at whose end `at` holds, the steps
  // run again window by window from the snapshots backward; 0 for none.
  template <typename At>
  long searchback(long before, At at);
  // Whether the step just made (re-run) wrote the register.
  bool wrote(int core, int reg, std::optional<std::int32_t> fp) const;
  Stop reverseto(long target, int core, StopReason found);

  Program program_;
  CodeIndex index_;
  Session session_;
  std::vector<Breakpoint> breaks_;
  std::vector<Watch> watches_;
  int nextid_ = 1;
  std::array<std::optional<StepRecord>, isa::coreCount> last_;
  int latest_ = -1;
  StepRecord record_;
  History history_;
  std::vector<std::array<std::optional<StepRecord>, isa::coreCount>> lastat_;  // last_ at each snapshot
  std::optional<RunWatch> runwatch_;
  std::vector<WatchState> watchat_;  // the watch at each snapshot
  bool loaded_ = false;
  bool started_ = false;     // an instruction has run
  bool startedone_ = false;  // the last step started core 1
  Stop laststop_;
  std::atomic<bool> pausing_{false};
};

}  // namespace toolchain
