// One run of an object file on a machine of its own, an instruction at a time, through
// vornsim's own loader and execute: the run loop of vornsim with an instruction limit of the
// caller's choosing and a choice of schedules for the two cores. The front end, the grader,
// the studio and the debugger all run programs through it. A session owns its machine, so
// sessions in one process run apart from each other; its whole state can be saved in a
// snapshot and restored, after which it runs on as if it had never left.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "isa.hpp"
#include "result.hpp"
#include "run/outcomes.hpp"
#include "run/schedule.hpp"

namespace toolchain {

inline constexpr int defaultLimit = 10000;    // vornsim's instruction limit per core
inline constexpr int largestLimit = 1 << 30;  // the most any command or the studio lets a core run

struct RunOptions {
  int limit = defaultLimit;  // a core may execute this many instructions; one more ends the run
  Schedule schedule = Schedule::alternate;
  std::uint64_t seed = 0;  // the random schedule's seed
  Replay replay{};         // the replay schedule's list
};

struct CoreReport {
  CoreOutcome end = coreNone;  // how its part in the run ended
  std::int32_t count = 0;  // instructions it executed
};

// A core as it stands: what vornsim keeps of it.
struct CoreState {
  std::int32_t pc = 0;  // the address of the next instruction
  std::int32_t ir = 0;  // the instruction word last executed
  std::array<std::int32_t, isa::regCount> reg{};
  std::int32_t icount = 0;  // instructions fetched since the run began
  bool active = false;
};

// A run-time error, as vornsim found it.
struct Fault {
  int core = 0;
  std::int32_t at = 0;    // the instruction's address (a fetch outside memory: the pc)
  std::string text;       // vornsim's words: "divide by zero", "address out of range", ...
  std::int32_t word = 0;  // the instruction word, 0 when the fetch itself failed
  bool fetch = false;     // the address was outside memory when the instruction was fetched
  bool watched = false;   // found by a watch of the run (its words in text), not by vornsim
};

// One memory word an instruction wrote.
struct MemWrite {
  std::int32_t addr = -1;
  std::int32_t old = 0;
  std::int32_t value = 0;
};

// One executed instruction, as a tracer sees it.
struct StepRecord {
  long number = 0;  // from 1
  int core = 0;
  std::int32_t pc = 0;    // its address
  std::int32_t word = 0;  // the instruction word executed (0 if the fetch failed)
  bool registers = true;  // fill before and after (a watch that reads the core's registers leaves them)
  std::array<std::int32_t, isa::regCount> before{};
  std::array<std::int32_t, isa::regCount> after{};
  bool wrote = false;  // it stored a memory word
  MemWrite write{};
};

// What a session has printed: the program's bytes (traps 1 to 3), vornsim's own lines (stop
// lines, run-time errors) and both in the order they came, each kept up to the session's cap.
struct Printed {
  std::string_view output;
  std::string_view notes;
  std::string_view transcript;
  std::size_t written = 0;  // the program's bytes in all, those past the cap included
  int last = -1;            // the last of them, -1 when it printed none
};

struct SessionState;  // the machine and the run loop's state, defined where the session is
struct SavedState;    // a snapshot's copy of it

// The whole state of a session at one step: what restore() puts back. Memory is kept in pages;
// a snapshot saved against another shares the pages that are the same in both, so that a
// series of snapshots of one run costs about the pages the run changed between them.
class Snapshot {
 public:
  bool empty() const { return !state_; }
  long step() const;  // the steps the session had run
  // The bytes the snapshot holds of its own: the pages it shares with the snapshot it was
  // saved against are counted there.
  std::size_t bytes() const;

 private:
  friend class Session;
  std::shared_ptr<const SavedState> state_;
};

class Session {
 public:
  // out receives what the program prints through traps 1-3 as it prints it; notes receives
  // vornsim's own lines (load messages, stop lines, run-time errors); either may be the
  // same stream or nullptr. Besides, the session keeps up to `keep` bytes of each.
  explicit Session(std::FILE* out = nullptr, std::FILE* notes = nullptr, std::size_t keep = SIZE_MAX);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;

  // A fresh machine with the object file's text loaded, or vornsim's refusal ("not vorn
  // object", "bad object file").
  Result<void> load(std::string_view object);

  // Starts the loaded program: core 0 at 100, core 1 idle.
  void start(const RunOptions& options);

  // Executes the next instruction under the schedule; false when the run had already
  // ended. A record, when given, is filled in for the instruction executed.
  bool step(StepRecord* record = nullptr);

  // Runs to the end.
  void finish();

  // Ends the run at a run-time error its caller found after the instruction at f.at executed
  // (a watch's finding under --werror): the run ends as at one of vornsim's, with this fault.
  void fail(const Fault& f);

  // The core the schedule runs next without changing anything: -1 when the run ends there.
  int peek() const;

  bool ended() const;
  CoreReport core(int n) const;
  const Fault* fault() const;
  long steps() const;
  const RunOptions& options() const;
  // The address of the instruction a core executed before its last one (-1 for none): for a
  // fetch outside memory, the jump or return that led there.
  std::int32_t previous(int n) const;

  // How the run ended (runStopped, runFault or runLimit; runStopped while it runs), whose
  // exit status for each command the table of outcomes gives.
  RunOutcome status() const;

  // The machine as it stands.
  CoreState cpu(int n) const;
  const std::array<std::int32_t, isa::regCount>& registers(int n) const;  // a core's, without a copy
  std::int32_t word(std::int32_t addr) const;  // 0 outside memory
  std::span<const std::int32_t, isa::memSize> memory() const;
  std::int32_t heapptr() const;
  // Sets a memory word before the run (a test's values for a program's globals).
  void poke(std::int32_t addr, std::int32_t value);

  Printed printed() const;

  // The whole state of the session, and the session as it was when it saved the snapshot
  // (what it printed included); a snapshot is put back into the session that saved it. The
  // pages of memory that are the same in base are shared with it.
  Snapshot save(const Snapshot* base = nullptr) const;
  void restore(const Snapshot& s);

 private:
  void execute(int n, StepRecord* record);
  void end();

  std::unique_ptr<SessionState> state_;
  struct Streams;
  std::unique_ptr<Streams> streams_;
};

}  // namespace toolchain
