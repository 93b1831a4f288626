#include "run/outcomes.hpp"

#include <array>

#include "run/session.hpp"
#include "text/fillin.hpp"
#include "text/joined.hpp"

namespace toolchain {

namespace {

constexpr Status ok = statusOk;

// clang-format off
constexpr std::array<OutcomeRow, 14> outcomes = {{
  // key, scope, name,
  //   vorn run's line, trace's words, the race's words, the grader's words, the studio's words,
  //   exit status under run, trace, race
  {coreNone, Scope::core, "none",
     "", "not started", "not started", "", "not started",
     ok, ok, ok},
  {coreStopped, Scope::core, "stopped",
     "stopped after {count}", "stopped after {count}", "stopped", "", "stopped (trap 0)",
     ok, ok, ok},
  {coreLimit, Scope::core, "limit",
     "reached the instruction limit: {count}, more than {limit} (raise the limit with --limit N)",
     "passed the limit after {count}", "limit", "", "limit reached",
     ok, ok, ok},
  {coreFault, Scope::core, "error",
     "stopped at a run-time error after {count}", "ended by the error after {count}", "error: {text} at {at}", "", "stopped by a run-time error",
     ok, ok, ok},
  {coreRunning, Scope::core, "running",
     "was still running when core {other} ended the run, after {count}", "still running after {count}", "running", "", "still running when core {other} ended the run",
     ok, ok, ok},
  {coreForever, Scope::core, "forever",
     "", "", "forever", "core {core} can run for ever", "can run for ever",
     ok, ok, ok},
  {runStopped, Scope::run, "stopped",
     "", "every core that ran stopped", "", "stopped, core {core} after {n} instructions", "finished",
     statusOk, statusOk, statusOk},
  {runFault, Scope::run, "fault",
     "", "error: {text} at {at} on core {core}", "", "run-time error on core {core}: {text} at {at}", "stopped by a run-time error",
     statusRuntime, statusRuntime, statusOk},
  {runLimit, Scope::run, "limit",
     "", "the instruction limit of {limit} ended the run", "", "the instruction limit of {limit} per core ended the run", "limit reached",
     statusLimit, statusLimit, statusOk},
  {liveNone, Scope::live, "none", "", "", "", "", "no program loaded", ok, ok, ok},
  {liveReady, Scope::live, "ready", "", "", "", "", "ready", ok, ok, ok},
  {liveRunning, Scope::live, "running", "", "", "", "", "running", ok, ok, ok},
  {livePaused, Scope::live, "paused", "", "", "", "", "paused", ok, ok, ok},
  {liveBreakpoint, Scope::live, "breakpoint", "", "", "", "", "paused at a breakpoint", ok, ok, ok},
}};
// clang-format on

// The table's rows stand in the order of their keys, so that a key is its row's index.
constexpr bool inorder() {
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    if (outcomes[k].key.key() != k) return false;
  }
  return true;
}
static_assert(inorder());

std::string_view wordsof(const OutcomeRow& r, Surface s) {
  switch (s) {
    case Surface::run: return r.run;
    case Surface::trace: return r.trace;
    case Surface::race: return r.race;
    case Surface::grade: return r.grade;
    case Surface::studio: return r.studio;
  }
  return "";
}

// What a placeholder of the words stands for.
std::optional<std::string> filled(std::string_view name, const Told& t) {
  if (name == "count") return joined(std::to_string(t.count), t.count == 1 ? " instruction" : " instructions");
  if (name == "n") return std::to_string(t.count);
  if (name == "core") return std::to_string(t.core);
  if (name == "other") return std::to_string(1 - t.core);
  if (name == "limit") return std::to_string(t.limit);
  if (name == "text") return std::string(t.text);
  if (name == "at") return std::to_string(t.at);
  return std::nullopt;  // no such placeholder: left as written
}

// What the words of the session's run or of a core's part name.
Told toldof(const Session& s, int core) {
  Told t;
  t.core = core;
  t.limit = s.options().limit;
  if (const Fault* f = s.fault()) {
    t.text = f->text;
    t.at = f->at;
    if (core < 0) t.core = f->core;
  }
  if (t.core < 0) t.core = 0;
  t.count = s.core(t.core).count;
  return t;
}

}  // namespace

std::span<const OutcomeRow> outcometable() { return outcomes; }

const OutcomeRow& outcomerow(Outcome o) { return outcomes[o.key()]; }

std::optional<Outcome> outcomenamed(Scope scope, std::string_view name) {
  for (const OutcomeRow& r : outcomes) {
    if (r.scope == scope && r.name == name) return r.key;
  }
  return std::nullopt;
}

std::string told(Outcome o, Surface s, const Told& t) {
  return fillin(wordsof(outcomerow(o), s), [&t](std::string_view key) { return filled(key, t); });
}

std::string told(const Session& s, Surface surface) { return told(s.status(), surface, toldof(s, -1)); }

std::string told(const Session& s, int core, Surface surface) {
  return told(s.core(core).end, surface, toldof(s, core));
}

Status exitstatus(RunOutcome o, Ender e) {
  const OutcomeRow& r = outcomerow(o);
  switch (e) {
    case Ender::run: return r.runstatus;
    case Ender::trace: return r.tracestatus;
    case Ender::race: return r.racestatus;
  }
  return statusOk;
}

}  // namespace toolchain
