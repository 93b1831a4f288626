#include "grade.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>

#include "build.hpp"
#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "text/lines.hpp"
#include "diagnose/diagnostics.hpp"
#include "expect.hpp"
#include "explore/explorer.hpp"
#include "run/session.hpp"
#include "run/watch.hpp"
#include "text/lines.hpp"
#include "text/files.hpp"

namespace grader {

namespace {

namespace fs = std::filesystem;

// The bounds of an exploration of every schedule, inside the guards of a submission's child.
constexpr double exploreSeconds = 20;
constexpr std::size_t exploreMemory = std::size_t{512} << 20;

// The globals of a program by name.
const Global* findglobal(const std::vector<Global>& globals, const std::string& name) {
  for (const Global& g : globals) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

// Why a test's globals cannot be set or compared in the program; empty when they can.
std::string globalsproblem(const std::map<std::string, Words>& wanted, const std::vector<Global>& globals,
                           const char* what) {
  // Stops at the first problem, in the map's name order. A test may give fewer words than the
  // global has, and then just its leading words are set or compared.
  for (const auto& [name, words] : wanted) {
    const Global* g = findglobal(globals, name);
    if (g == nullptr)
      return std::string("the test ") + what + " the global '" + name + "', which the program does not declare";
    if (static_cast<std::int64_t>(words.size()) > g->words) {
      return std::string("the test ") + what + " " + std::to_string(words.size()) + " words of '" + name +
             "', which has " + std::to_string(g->words);
    }
  }
  return "";
}

// Writes a test's set globals into the loaded machine.
void setglobals(toolchain::Session& s, const std::map<std::string, Words>& set, const std::vector<Global>& globals) {
  for (const auto& [name, words] : set) {
    const Global* g = findglobal(globals, name);
    for (std::size_t k = 0; k < words.size(); ++k) {
      s.poke(g->address + static_cast<std::int32_t>(k), words[k]);
    }
  }
}

// The checked globals that differ after the run, one line each.
std::string comparedglobals(const toolchain::Session& s, const std::map<std::string, Words>& check,
                            const std::vector<Global>& globals) {
  std::string out;
  for (const auto& [name, words] : check) {
    const Global* g = findglobal(globals, name);
    for (std::size_t k = 0; k < words.size(); ++k) {
      const std::int32_t got = s.word(g->address + static_cast<std::int32_t>(k));
      if (got != words[k]) {
        const std::string at = g->words > 1 ? name + "[" + std::to_string(k) + "]" : name;
        out += (out.empty() ? "" : "\n") + at + " is " + std::to_string(got) + ", expected " + std::to_string(words[k]);
      }
    }
  }
  return out;
}

// How a run ended, in words.
std::string endingof(const toolchain::Session& s) { return toolchain::told(s, toolchain::Surface::grade); }

// Where a run-time error stands in the program: its file and line, the function and the
// statement, or the test's main when the fault lies in code the test gave.
std::string faultplace(const toolchain::Program& p, const toolchain::CodeIndex& index, const toolchain::Session& s) {
  const toolchain::Fault& f = *s.fault();
  const std::int32_t from = f.fetch ? s.previous(f.core) : f.at;
  if (p.kind == toolchain::Kind::source) {
    const toolchain::LineOrigin origin = index.origin(from);
    if (origin.place.line == 0) return "";
    const toolchain::Definition* d = toolchain::definitionof(p, origin.function);
    if (d != nullptr && d->driver) return "the fault lies in the test's main";
    std::string line = toolchain::textline(p.text, origin.place.line);
    line.erase(0, line.find_first_not_of(" \t"));
    return "the fault is at " + toolchain::shown(p.path) + ":" + std::to_string(origin.place.line) + ", in " +
           toolchain::shown(toolchain::symbolname(p, origin.function)) + "(): " + toolchain::shown(line);
  }
  if (p.kind == toolchain::Kind::assembly && index.asmline(from) != 0) {
    const int line = index.asmline(from);
    std::string text = toolchain::textline(p.text, line);
    text.erase(0, text.find_first_not_of(" \t"));
    return "the fault is at " + toolchain::shown(p.path) + ":" + std::to_string(line) + ": " + toolchain::shown(text);
  }
  return "";
}

Outcome outcomeof(toolchain::RunOutcome end) {
  switch (end) {
    case toolchain::runFault: return Outcome::fault;
    case toolchain::runLimit: return Outcome::limit;
    case toolchain::runStopped: break;
  }
  return Outcome::stopped;
}

std::string expectedending(Outcome o) {
  switch (o) {
    case Outcome::stopped: return "the test expects the program to stop";
    case Outcome::fault: return "the test expects a run-time error";
    case Outcome::limit: return "the test expects the instruction limit to end the run";
  }
  return "";
}

// The reasons a test failed, each with its cause; the first cause is the test's.
struct Reasons {
  Cause cause = Cause::none;
  std::string text;

  void add(Cause c, const std::string& reason) {
    if (reason.empty()) return;
    if (cause == Cause::none) cause = c;
    text += (text.empty() ? "" : "\n") + reason;
  }
};

// Why a test's main does not compile with the submission, placed in the test file.
std::string testmainmessage(const Assignment& a, const Test& t, const Built& b) {
  if (b.mainline == 0) return b.message;
  const std::string where = t.mainline > 0 ? a.path + ":" + std::to_string(t.mainline + b.mainline - 1)
                                           : "line " + std::to_string(b.mainline) + " of its main";
  return "the main of test '" + t.name + "' does not compile with the submission: " + where + ": " + b.message;
}

// A finished run as a test judges it: what it printed, how it ended, each core's count, and
// the session that ran it (none for a loop an exploration found, which has no end).
struct Run {
  std::string output;
  bool truncated = false;
  std::string ending;
  std::array<std::int64_t, 2> instructions{};
  Outcome ended = Outcome::stopped;
  const toolchain::Session* session = nullptr;
};

Run runof(const toolchain::Session& s) {
  const toolchain::Printed printed = s.printed();
  return Run{std::string(printed.output), printed.written > printed.output.size(), endingof(s),
             {s.core(0).count, s.core(1).count}, outcomeof(s.status()), &s};
}

// How a run meets the test: the result with every reason it fails.
TestResult judged(const Assignment& a, const Test& t, const Built& b, const Run& run, TestResult r) {
  Reasons why;
  r.output = run.output;
  r.truncated = run.truncated;
  r.ending = run.ending;
  r.instructions = run.instructions;
  if (run.ended != t.outcome) {
    const Cause c = run.ended == Outcome::fault ? Cause::fault : run.ended == Outcome::limit ? Cause::limit : Cause::outcome;
    why.add(c, r.ending + ", but " + expectedending(t.outcome));
    if (run.ended == Outcome::fault && run.session != nullptr) why.add(c, faultplace(b.program, *b.index, *run.session));
  }
  why.add(Cause::output, mismatch(t, r.output));
  if (t.budget && r.allinstructions() > *t.budget) {
    why.add(Cause::budget, "the cores executed " + std::to_string(r.allinstructions()) + " instructions (core 0 " +
                               std::to_string(r.instructions[0]) + ", core 1 " + std::to_string(r.instructions[1]) +
                               "), over the budget of " + std::to_string(*t.budget));
  }
  if (run.session != nullptr) why.add(Cause::globals, comparedglobals(*run.session, t.check, b.globals));
  r.cause = why.cause;
  r.message = why.text;
  r.passed = why.cause == Cause::none;
  if (r.passed) {
    const Points lost = r.warnings.empty() ? 0 : std::min(a.warningpoints, t.points);
    r.score = t.points - lost;
    if (lost > 0) r.cause = Cause::warning;
  }
  return r;
}

// A session with the program loaded and the test's globals set, or vornsim's refusal.
toolchain::Result<void> loadfor(toolchain::Session& s, const Test& t, const Built& b) {
  if (const toolchain::Result<void> loaded = s.load(b.program.object); !loaded) {
    return toolchain::Failure{"vornsim refuses the object file: " + loaded.error()};
  }
  setglobals(s, t.set, b.globals);
  return {};
}

// The same result for the run that failed it, named first: "under SCHEDULE: why".
TestResult named(TestResult r, const std::string& schedule) {
  r.message = "under " + schedule + ": " + r.message;
  return r;
}

// Every run under the random schedule of the seeds 1 to N: the first that fails the test, or
// the first one.
TestResult underrandom(const Assignment& a, const Test& t, const Built& b, const TestResult& r) {
  std::optional<TestResult> first;
  for (std::uint64_t seed = 1; seed <= t.schedules.seeds; ++seed) {
    toolchain::Session s(nullptr, nullptr, outputCap);
    if (!loadfor(s, t, b)) break;
    s.start(toolchain::RunOptions{a.limit, toolchain::Schedule::random, seed});
    s.finish();
    TestResult one = judged(a, t, b, runof(s), r);
    if (!one.passed) return named(std::move(one), "the random schedule of seed " + std::to_string(seed));
    if (!first) first = std::move(one);
  }
  return first ? *first : r;
}

// The words of the globals a test sets, and the addresses of those it checks.
std::vector<std::pair<std::int32_t, std::int32_t>> setwords(const Test& t, const std::vector<Global>& globals) {
  std::vector<std::pair<std::int32_t, std::int32_t>> words;
  for (const auto& [name, values] : t.set) {
    const Global* g = findglobal(globals, name);
    for (std::size_t k = 0; k < values.size(); ++k) words.emplace_back(g->address + static_cast<std::int32_t>(k), values[k]);
  }
  return words;
}
std::vector<std::int32_t> checkedwords(const Test& t, const std::vector<Global>& globals) {
  std::vector<std::int32_t> addrs;
  for (const auto& [name, values] : t.check) {
    const Global* g = findglobal(globals, name);
    for (std::size_t k = 0; k < values.size(); ++k) addrs.push_back(g->address + static_cast<std::int32_t>(k));
  }
  return addrs;
}

// How a loop an exploration found ended: it did not; each core in it can run for ever.
std::string loopending(const toolchain::ExploredOutcome& o) {
  std::string text;
  for (int c = 0; c < 2; ++c) {
    if (o.ends[static_cast<std::size_t>(c)] != toolchain::coreForever) continue;
    toolchain::Told told;
    told.core = c;
    text += (text.empty() ? "" : "; ") + toolchain::told(toolchain::coreForever, toolchain::Surface::grade, told);
  }
  return text;
}

// Every schedule: each reachable outcome, replayed by its witness, must meet the test; an
// exploration that a bound ended fails it, since a test must be explorable.
TestResult underall(const Assignment& a, const Test& t, const Built& b, TestResult r) {
  toolchain::ExploreOptions options;
  options.maxseconds = exploreSeconds;
  options.maxmemory = exploreMemory;
  options.words = setwords(t, b.globals);
  options.watched = checkedwords(t, b.globals);
  const toolchain::Result<toolchain::Exploration> e = toolchain::explore(b.program.object, options);
  if (!e || !e->exhaustive) {
    r.cause = !e ? Cause::assemble : Cause::unexplored;
    r.message = !e ? "vornsim refuses the object file: " + e.error()
                   : "not every schedule could be explored: " + std::to_string(e->states) + " states, then the bound of " +
                         std::string(toolchain::boundname(e->bound)) + "; a test of every schedule must be explorable";
    return r;
  }
  std::optional<TestResult> first;
  for (const toolchain::ExploredOutcome& o : e->outcomes) {
    const std::string schedule = "replay:" + toolchain::replaytext(o.witness);
    toolchain::Session s(nullptr, nullptr, outputCap);
    TestResult one;
    if (o.ends[0] == toolchain::coreForever || o.ends[1] == toolchain::coreForever) {
      one = judged(a, t, b, Run{o.output, false, loopending(o), o.counts, Outcome::limit, nullptr}, r);
    } else {
      if (!loadfor(s, t, b)) break;
      toolchain::RunOptions run;
      run.limit = toolchain::largestLimit;
      run.schedule = toolchain::Schedule::replay;
      run.replay = o.witness;
      s.start(run);
      s.finish();
      one = judged(a, t, b, runof(s), r);
    }
    if (!one.passed) {
      return named(std::move(one), "the schedule " + schedule + " (" + std::to_string(o.preemptions) +
                                       (o.preemptions == 1 ? " preemption)" : " preemptions)"));
    }
    if (!first) first = std::move(one);
  }
  return first ? *first : r;
}

// Runs one test on a built program, under the schedules it names.
TestResult runtest(const Assignment& a, const Test& t, const Built& b) {
  TestResult r;
  r.warnings = b.warnings;
  if (b.cause != Cause::none) {
    r.cause = b.cause;
    r.missing = b.missing;
    r.message = b.cause == Cause::testmain ? testmainmessage(a, t, b) : b.message;
    return r;
  }
  Reasons why;
  why.add(Cause::globals, globalsproblem(t.set, b.globals, "sets"));
  why.add(Cause::globals, globalsproblem(t.check, b.globals, "checks"));
  if (why.cause != Cause::none) {
    r.cause = why.cause;
    r.message = why.text;
    return r;
  }
  toolchain::Session s(nullptr, nullptr, outputCap);
  if (const toolchain::Result<void> loaded = loadfor(s, t, b); !loaded) {
    r.cause = Cause::assemble;
    r.message = loaded.error();
    return r;
  }
  switch (t.schedules.kind) {
    case Schedules::Kind::random: return underrandom(a, t, b, r);
    case Schedules::Kind::all: return underall(a, t, b, r);
    case Schedules::Kind::alternate: break;
  }
  s.start(toolchain::RunOptions{a.limit, toolchain::Schedule::alternate, 0});
  // The run-time checks watch the run; what they find is told with the test and never
  // decides it or costs a point.
  std::optional<toolchain::RunWatch> watch;
  if (a.watch) watch.emplace(b.program, *b.index);
  toolchain::finishwatched(s, watch ? &*watch : nullptr, false);
  if (watch) {
    for (const toolchain::WatchFinding& f : watch->findings()) {
      r.findings.push_back(std::string(
          toolchain::firstline(toolchain::render(watch->diagnostic(f, toolchain::Severity::warning)))));
    }
  }
  return judged(a, t, b, runof(s), r);
}

// Whether a path lies inside a folder, both without links.
bool inside(const fs::path& path, const fs::path& folder) {
  const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end() && p != path.end();
}

// Why the file a folder holds for the assignment must not be read; empty when it may be.
std::string refusedlink(const fs::path& folder, const fs::path& file, const std::string& name) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(file, ec))) return "";
  const fs::path target = fs::canonical(file, ec);
  if (ec) return "the submission's " + name + " is a link to nothing";
  const fs::path home = fs::canonical(folder, ec);
  if (ec || !inside(target, home)) return "the submission's " + name + " is a link to outside its folder";
  return "";
}

}  // namespace

std::string submissionfile(const Assignment& a, const std::string& path) {
  std::error_code ec;
  // A path that is no folder comes back unchanged, whether it exists or not; the caller finds that
  // out when it reads.
  return fs::is_directory(path, ec) ? (fs::path(path) / a.file).string() : path;
}

toolchain::Result<std::string> submissiontext(const Assignment& a, const std::string& path) {
  std::error_code ec;
  const fs::file_status given = fs::status(path, ec);
  if (!fs::exists(given)) return toolchain::Failure{"no such file or folder: " + path};
  if (!fs::is_directory(given)) {
    toolchain::Result<std::string> text = toolchain::readwhole(path);
    if (!text) return toolchain::Failure{"cannot read " + path + ": " + text.error()};
    return text;
  }
  const fs::path file = fs::path(path) / a.file;
  if (!fs::exists(fs::symlink_status(file, ec))) return toolchain::Failure{"the folder holds no " + a.file};
  if (std::string why = refusedlink(path, file, a.file); !why.empty()) return toolchain::Failure{std::move(why)};
  toolchain::Result<std::string> text = toolchain::readwhole(file.string());
  if (!text) return toolchain::Failure{"cannot read the submission's " + a.file + ": " + text.error()};
  return text;
}

SubmissionResult failedsubmission(const Assignment& a, const std::string& path, const std::string& why) {
  SubmissionResult s;
  s.path = path;
  s.error = why;
  TestResult failed;
  failed.cause = Cause::unread;
  failed.message = why;
  s.tests.assign(a.tests.size(), failed);
  return s;
}

SubmissionResult gradesubmission(const Assignment& a, const std::string& path) {
  const toolchain::Result<std::string> text = submissiontext(a, path);
  if (!text) return failedsubmission(a, path, text.error());
  return gradetext(a, path, submissionfile(a, path), *text);
}

SubmissionResult gradetext(const Assignment& a, const std::string& path, const std::string& file,
                           std::string_view text) {
  using Clock = std::chrono::steady_clock;
  const toolchain::Kind kind = toolchain::kindof(file).value_or(toolchain::Kind::source);
  SubmissionResult s;
  s.path = path;
  // Each program is built once: the submission with its own main for the tests that run it,
  // and once for each distinct main a test gives it. A test's time includes the build it
  // caused.
  std::optional<Built> own;
  std::map<std::string, Built> withmain;
  for (const Test& t : a.tests) {
    const Clock::time_point start = Clock::now();
    const std::optional<std::string> main = t.mainsource();
    const Built* built = nullptr;
    if (!main) {
      if (!own) own = buildfortest(file, kind, text, std::nullopt);
      built = &*own;
    } else {
      auto found = withmain.find(*main);
      if (found == withmain.end()) found = withmain.emplace(*main, buildfortest(file, kind, text, main)).first;
      built = &found->second;
    }
    TestResult r = runtest(a, t, *built);
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    s.tests.push_back(std::move(r));
  }
  s.total();
  return s;
}

}  // namespace grader
