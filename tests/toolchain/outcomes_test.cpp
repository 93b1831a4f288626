// The table of outcomes: runs that end each way give each surface's words as the guides
// show them and each command's exit status; every placeholder of the words is filled; the
// names the test file, the trace's JSON and the studio use find their keys.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "build/program.hpp"
#include "run/outcomes.hpp"
#include "run/session.hpp"

namespace {

using toolchain::Scope;
using toolchain::Surface;

// A session that has run the assembly text to its end under the limit.
struct Ran {
  toolchain::Program program;
  toolchain::Session session;
};
Ran ran(const std::string& text, int limit = 10000) {
  Ran r{toolchain::build("p.s", toolchain::Kind::assembly, text), toolchain::Session()};
  EXPECT_EQ(r.program.failed, toolchain::Stage::none) << r.program.assembled.messages;
  EXPECT_TRUE(r.session.load(r.program.object));
  r.session.start(toolchain::RunOptions{limit, toolchain::Schedule::alternate, 0});
  r.session.finish();
  return r;
}

// Core 0 starts core 1 at :one, then stops; core 1 stops.
const std::string bothstop =
    ".symbol\n.code 100\n  trap r0 #15\n  trap r0 #0\n:one trap r0 #0\n.data 20\n  one\n.end\n";
// Core 0 starts core 1 and loops; core 1 divides by zero.
const std::string onefaults =
    ".symbol\n.code 100\n  trap r0 #15\n:spin jmp spin\n:one div r1 r1 r0\n.data 20\n  one\n.end\n";
// Core 0 loops alone.
const std::string loops = ".symbol\n.code 100\n:spin jmp spin\n.data 5000\n.end\n";

TEST(Outcomes, EachRunsEndInEachSurfacesWordsWithEachCommandsStatus) {
  struct Case {
    std::string what, text;
    int limit;
    toolchain::RunOutcome run;
    std::string trace, grade;
    int runstatus, tracestatus, racestatus;
  };
  const Case cases[] = {
      {"both stop", bothstop, 10000, toolchain::runStopped, "every core that ran stopped",
       "stopped, core 0 after 2 instructions", 0, 0, 0},
      {"core 1 faults", onefaults, 10000, toolchain::runFault, "error: divide by zero at 102 on core 1",
       "run-time error on core 1: divide by zero at 102", 3, 3, 0},
      {"the limit", loops, 5, toolchain::runLimit, "the instruction limit of 5 ended the run",
       "the instruction limit of 5 per core ended the run", 4, 4, 0},
  };
  for (const Case& c : cases) {
    const Ran r = ran(c.text, c.limit);
    EXPECT_EQ(r.session.status(), c.run) << c.what;
    EXPECT_EQ(toolchain::told(r.session, Surface::trace), c.trace) << c.what;
    EXPECT_EQ(toolchain::told(r.session, Surface::grade), c.grade) << c.what;
    EXPECT_EQ(toolchain::exitstatus(c.run, toolchain::Ender::run), c.runstatus) << c.what;
    EXPECT_EQ(toolchain::exitstatus(c.run, toolchain::Ender::trace), c.tracestatus) << c.what;
    EXPECT_EQ(toolchain::exitstatus(c.run, toolchain::Ender::race), c.racestatus) << c.what;
  }
}

TEST(Outcomes, EachCoresEndInEachSurfacesWords) {
  struct Case {
    std::string what, text;
    int limit, core;
    std::string name, run, trace, race;
  };
  const Case cases[] = {
      {"never ran", loops, 5, 1, "none", "", "not started", "not started"},
      {"stopped", bothstop, 10000, 1, "stopped", "stopped after 1 instruction", "stopped after 1 instruction",
       "stopped"},
      {"the limit", loops, 5, 0, "limit",
       "reached the instruction limit: 6 instructions, more than 5 (raise the limit with --limit N)",
       "passed the limit after 6 instructions", "limit"},
      {"the error", onefaults, 10000, 1, "error", "stopped at a run-time error after 1 instruction",
       "ended by the error after 1 instruction", "error: divide by zero at 102"},
      {"still running", onefaults, 10000, 0, "running",
       "was still running when core 1 ended the run, after 1 instruction", "still running after 1 instruction",
       "running"},
  };
  for (const Case& c : cases) {
    const Ran r = ran(c.text, c.limit);
    EXPECT_EQ(toolchain::outcomerow(r.session.core(c.core).end).name, c.name) << c.what;
    EXPECT_EQ(toolchain::told(r.session, c.core, Surface::run), c.run) << c.what;
    EXPECT_EQ(toolchain::told(r.session, c.core, Surface::trace), c.trace) << c.what;
    EXPECT_EQ(toolchain::told(r.session, c.core, Surface::race), c.race) << c.what;
  }
}

TEST(Outcomes, EveryPlaceholderIsFilledAndEveryNameFindsItsKey) {
  toolchain::Told t;
  t.text = "divide by zero";
  for (const toolchain::OutcomeRow& r : toolchain::outcometable()) {
    for (const Surface s : {Surface::run, Surface::trace, Surface::race, Surface::grade}) {
      const std::string words = toolchain::told(r.key, s, t);
      EXPECT_EQ(words.find('{'), std::string::npos) << r.name << ": " << words;
    }
    EXPECT_EQ(toolchain::outcomenamed(r.scope, r.name), r.key) << r.name;
  }
  // The names the test file's `outcome` and the studio's states give.
  const std::pair<Scope, std::string> names[] = {
      {Scope::run, "stopped"}, {Scope::run, "fault"},    {Scope::run, "limit"},       {Scope::live, "none"},
      {Scope::live, "ready"},  {Scope::live, "paused"},  {Scope::live, "breakpoint"}, {Scope::core, "none"},
      {Scope::core, "error"},  {Scope::core, "running"},
  };
  for (const auto& [scope, name] : names) EXPECT_TRUE(toolchain::outcomenamed(scope, name)) << name;
  EXPECT_FALSE(toolchain::outcomenamed(Scope::run, "error"));
}

}  // namespace
