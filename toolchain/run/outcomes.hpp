// How a run ended, and how it stands while the studio runs it: one key per outcome, with the
// words each surface gives it (vorn run's report, trace's summary and its JSON, the race's
// table, the grader, the studio) and the exit status each command ends with for it. Every
// surface takes its words from here; docs/vorn.md, docs/grading.md and docs/studio.md show
// them. vorn's exit statuses are here too, since a run's outcome decides one.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace toolchain {

// vorn's exit statuses, the same for every command that reaches them.
enum Status : int {
  statusOk = 0,
  statusCompile = 1,  // a compile error, an error of the checks, a warning under --werror
  statusLost = 1,     // grade: a point lost; grade --check: a test reported
  statusUnended = 1,  // lsp and dap: the input ended before the protocol's end, or exit came before shutdown
  statusAssemble = 2,
  statusRuntime = 3,
  statusLimit = 4,
  statusUsage = 5,  // a bad command line, a file that is missing, unreadable or refused
};

// What an outcome is the end of.
enum class Scope {
  core,  // one core's part in a run
  run,   // the whole run
  live,  // a run as it stands in the studio, not ended
};

// The keys of the outcomes, one each, numbered through the three scopes: a key of each scope
// has a type of its own (a core's end is a CoreOutcome, the run's a RunOutcome), and every key
// is an Outcome, the index of its row in the table.
enum CoreOutcome : int {
  coreNone,     // the core never ran (core 1 not started)
  coreStopped,  // trap 0
  coreLimit,    // its count went above the limit
  coreFault,    // a run-time error on it ended the run
  coreRunning,  // still active when the other core ended the run
  coreForever,  // an exploration of every schedule: it runs for ever in a fair loop
};
enum RunOutcome : int {
  runStopped = coreForever + 1,  // every core that ran stopped
  runFault,                      // a run-time error
  runLimit,                      // the instruction limit
};
enum LiveOutcome : int {
  liveNone = runLimit + 1,  // no program loaded, or one that did not load
  liveReady,                // loaded, not yet stepped
  liveRunning,              // running on its own
  livePaused,               // stepped, or paused
  liveBreakpoint,           // paused where a core reached a breakpoint
};

class Outcome {
 public:
  constexpr Outcome(CoreOutcome o) : key_(o) {}
  constexpr Outcome(RunOutcome o) : key_(o) {}
  constexpr Outcome(LiveOutcome o) : key_(o) {}
  constexpr std::size_t key() const { return static_cast<std::size_t>(key_); }
  constexpr bool operator==(const Outcome&) const = default;

 private:
  int key_;
};

// The surfaces that give an outcome words of their own. In the words, {count} is the core's
// instructions ("1 instruction", "7 instructions"), {n} the bare number, {core} the core
// (for the run, the one a run-time error stopped, else 0), {other} the other core, {limit}
// the limit, {text} and {at} the run-time error's words and address.
enum class Surface {
  run,    // vorn run's line for a core, after "vorn: core N "
  trace,  // trace's summary: the "end:" line for the run, a core's line
  race,   // the race's table of results
  grade,  // the grader's words for how a test's run ended
  studio,  // the studio's run report and each core's box, the live outcomes' words too
};

// The commands whose exit status a run's outcome decides.
enum class Ender { run, trace, race };

struct OutcomeRow {
  Outcome key;
  Scope scope;
  std::string_view name;                      // trace's JSON for a core, the test file's `outcome`, the studio's state
  std::string_view run, trace, race, grade, studio;  // each surface's words; "" where it has none
  Status runstatus, tracestatus, racestatus;  // a run's exit status under each command; ok for the others
};

// Every outcome, in the order of the keys.
std::span<const OutcomeRow> outcometable();

const OutcomeRow& outcomerow(Outcome o);

// The outcome of that scope with that name, as the test file or the page gives it.
std::optional<Outcome> outcomenamed(Scope scope, std::string_view name);

// What the words of an outcome name.
struct Told {
  int core = 0;
  long count = 0;  // the core's instructions
  int limit = 0;
  std::string_view text;  // the run-time error's words and address
  long at = 0;
};

// A surface's words for an outcome, with what they name put in.
std::string told(Outcome o, Surface s, const Told& t);

class Session;

// A surface's words for how the session's run ended, and for how a core's part in it ended.
std::string told(const Session& s, Surface surface);
std::string told(const Session& s, int core, Surface surface);

// The exit status a command ends with for a run's outcome.
Status exitstatus(RunOutcome o, Ender e);

}  // namespace toolchain
