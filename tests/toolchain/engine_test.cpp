// The debugger engine on whole programs: stepping by statements into, over and out of calls,
// breakpoints of each kind, the frame chain with the outer frames' locals read from their
// saved words, the end of a run, a pause from another thread; and the sessions beneath it,
// which run apart from each other and come back from a snapshot as if they had never left.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "debug/engine.hpp"

namespace {

namespace fs = std::filesystem;
using toolchain::BreakKind;
using toolchain::Debugger;
using toolchain::RunState;
using toolchain::StopReason;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

toolchain::Program built(const std::string& name, const std::string& text) {
  toolchain::Program p = toolchain::build(name, *toolchain::kindof(name), text);
  EXPECT_EQ(p.failed, toolchain::Stage::none) << p.compiled.text << p.assembled.messages;
  return p;
}

toolchain::Program example(const std::string& name) {
  return built(name, readfile(fs::path(SOURCE_DIR) / "examples" / name));
}

// The source line core 0 stands on.
int lineof(const Debugger& d, int core = 0) { return d.index().line(d.session().cpu(core).pc); }

// ---------------------------------------------------------------- stepping

TEST(Engine, StepIntoOverAndOutFollowTheStatements) {
  Debugger d(example("factorial.vn"));
  ASSERT_TRUE(d.start({}));
  EXPECT_EQ(d.state(), RunState::ready);
  // Into main, past the start-up code and main's entry code: its first statement.
  EXPECT_EQ(d.stepinto(0).reason, StopReason::step);
  EXPECT_EQ(lineof(d), 26);
  EXPECT_EQ(d.state(), RunState::paused);
  d.stepinto(0);
  EXPECT_EQ(lineof(d), 27);  // the loop's condition
  d.stepinto(0);
  EXPECT_EQ(lineof(d), 28);
  // Over the print with its call of fact: the next statement of main.
  EXPECT_EQ(d.stepover(0).reason, StopReason::step);
  EXPECT_EQ(lineof(d), 29);
  EXPECT_EQ(std::string(d.session().printed().output), "1! = 1\n");
  d.stepinto(0);  // the condition again
  d.stepinto(0);  // the print
  EXPECT_EQ(lineof(d), 28);
  // Into fact, at its first statement; the frames say who called it.
  d.stepinto(0);
  EXPECT_EQ(lineof(d), 21);
  std::vector<toolchain::Frame> frames = d.frames(0);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].function, "fact");
  EXPECT_EQ(frames[1].function, "main");
  EXPECT_EQ(frames[1].line, 28);
  ASSERT_EQ(frames[0].locals.size(), 1u);
  EXPECT_EQ(frames[0].locals[0].name, "n");
  EXPECT_EQ(frames[0].locals[0].value, 2);
  ASSERT_EQ(frames[1].locals.size(), 1u);
  EXPECT_EQ(frames[1].locals[0].name, "i");
  EXPECT_EQ(frames[1].locals[0].value, 2);
  // Out of fact: back in main, in the middle of the print that called it.
  EXPECT_EQ(d.stepout(0).reason, StopReason::step);
  EXPECT_EQ(d.frames(0).size(), 1u);
  EXPECT_EQ(lineof(d), 28);
  EXPECT_EQ(d.session().cpu(0).reg[isa::regRETVAL], 2);
}

TEST(Engine, OuterFramesShowTheirLocalsFromTheWordsTheInnerOnesSaved) {
  Debugger d(example("factorial.vn"));
  ASSERT_TRUE(d.start({}));
  const int id = d.addbreak(BreakKind::line, 22);  // return 1: the deepest call
  // The fifth time there, main's i is 5 and fact's n runs 1, 2, 3, 4, 5 outward.
  for (int k = 0; k < 5; ++k) {
    const toolchain::Stop s = d.run();
    ASSERT_EQ(s.reason, StopReason::breakpoint);
    EXPECT_EQ(s.breakpoint, id);
  }
  const std::vector<toolchain::Frame> frames = d.frames(0);
  ASSERT_EQ(frames.size(), 6u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(frames[static_cast<std::size_t>(k)].function, "fact");
    EXPECT_EQ(frames[static_cast<std::size_t>(k)].locals.at(0).value, k + 1) << "frame " << k;
    EXPECT_EQ(frames[static_cast<std::size_t>(k)].line, k == 0 ? 22 : 23);
  }
  EXPECT_EQ(frames[5].function, "main");
  EXPECT_EQ(frames[5].locals.at(0).value, 5);
  // Step over from the deepest return: it comes back in the caller, which is fact again.
  d.stepover(0);
  EXPECT_EQ(lineof(d), 23);
  EXPECT_EQ(d.frames(0).size(), 5u);
}

// ---------------------------------------------------------------- breakpoints

TEST(Engine, EachKindOfBreakpointStopsWhereItStands) {
  const toolchain::Program p = example("factorial.vn");
  struct Case {
    const char* what;
    BreakKind kind;
    int value;  // a line, or for a function: unused
    int hits;   // stops before the run ends
  };
  const std::vector<Case> cases = {
      {"a line in the loop, once per round", BreakKind::line, 28, 12},
      {"the loop's condition, each round and the last test", BreakKind::line, 27, 13},
      {"the recursion's last return", BreakKind::line, 22, 12},
      {"a line with no code", BreakKind::line, 24, 0},
  };
  for (const Case& c : cases) {
    Debugger d(p);
    ASSERT_TRUE(d.start({}));
    d.addbreak(c.kind, c.value);
    int hits = 0;
    while (d.run().reason == StopReason::breakpoint) ++hits;
    EXPECT_EQ(hits, c.hits) << c.what;
    EXPECT_EQ(d.state(), RunState::ended) << c.what;
    EXPECT_EQ(std::string(d.session().printed().output).substr(0, 7), "1! = 1\n") << c.what;
  }
  // A function's breakpoint stands at its first statement: fact runs 78 times (1 + ... + 12).
  Debugger d(p);
  ASSERT_TRUE(d.start({}));
  const int fact = d.addbreak("fact");
  ASSERT_TRUE(d.breakpoints().front().verified);
  int calls = 0;
  while (d.run().reason == StopReason::breakpoint) {
    ++calls;
    EXPECT_EQ(lineof(d), 21);
  }
  EXPECT_EQ(calls, 78);
  // Setting the same breakpoint again gives its id; removing it leaves none.
  EXPECT_EQ(d.addbreak("fact"), fact);
  EXPECT_TRUE(d.removebreak(fact));
  EXPECT_FALSE(d.removebreak(fact));
  EXPECT_FALSE(d.breakpoints().size());
  EXPECT_EQ(d.addbreak("nosuch"), fact + 1);
  EXPECT_FALSE(d.breakpoints().back().verified);
}

TEST(Engine, AddressAndCodeLineBreakpointsOnAnAssemblyProgram) {
  // asm-loop counts down in a loop of a few instructions.
  const toolchain::Program p = example("asm-loop.s");
  Debugger d(p);
  ASSERT_TRUE(d.start({}));
  // Before the first instruction, a breakpoint at core 0's first word is reported at once.
  d.addbreak(BreakKind::address, 100);
  EXPECT_EQ(d.run().reason, StopReason::entry);
  EXPECT_EQ(d.state(), RunState::breakpoint);
  EXPECT_EQ(d.session().steps(), 0);
  EXPECT_NE(d.run().reason, StopReason::entry);  // and only once
  // A line of the assembly text stops at the word it holds.
  Debugger e(p);
  ASSERT_TRUE(e.start({}));
  const std::int32_t third = 102;
  e.addbreak(BreakKind::asmline, e.index().codeline(third));
  ASSERT_EQ(e.run().reason, StopReason::breakpoint);
  EXPECT_EQ(e.session().cpu(0).pc, third);
  EXPECT_EQ(e.frames(0).size(), 1u);
}

// ---------------------------------------------------------------- the run and its end

TEST(Engine, TheRunEndsWithItsLastInstruction) {
  Debugger d(example("helloworld.vn"));
  ASSERT_TRUE(d.start({}));
  const toolchain::Stop s = d.run();
  EXPECT_EQ(s.reason, StopReason::ended);
  EXPECT_EQ(d.state(), RunState::ended);
  EXPECT_EQ(s.executed, d.session().steps());
  EXPECT_EQ(d.session().status(), toolchain::runStopped);
  for (const toolchain::Stop& again : {d.run(), d.stepinto(0), d.stepinstruction()}) {
    EXPECT_EQ(again.reason, StopReason::ended);  // nothing more runs
    EXPECT_EQ(again.executed, 0);
  }
}

TEST(Engine, StepsOnACoreNotYetStartedWaitForIt) {
  Debugger d(example("dualcore.vn"));
  ASSERT_TRUE(d.start({}));
  EXPECT_FALSE(d.session().cpu(1).active);
  EXPECT_EQ(d.stepinto(1).reason, StopReason::step);
  EXPECT_TRUE(d.session().cpu(1).active);
  EXPECT_EQ(d.session().cpu(1).icount, 0);  // it stands on its first instruction
  EXPECT_EQ(d.stepinstruction(1).reason, StopReason::step);
  EXPECT_EQ(d.session().cpu(1).icount, 1);
  EXPECT_EQ(d.latest(), 1);
}

TEST(Engine, APauseFromAnotherThreadStopsARunThatWouldNotEnd) {
  Debugger d(built("spin.vn", "main()\n  while (1)\n    x = 1\n"));
  ASSERT_TRUE(d.start(toolchain::RunOptions{toolchain::largestLimit, toolchain::Schedule::alternate, 0}));
  std::thread pauser([&d] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d.pause();
  });
  const toolchain::Stop s = d.run(std::numeric_limits<long>::max());
  pauser.join();
  EXPECT_EQ(s.reason, StopReason::pause);
  EXPECT_GT(s.executed, 0);
  EXPECT_EQ(d.state(), RunState::paused);
  EXPECT_EQ(d.run(10).reason, StopReason::budget);  // the pause was used up
}

// ---------------------------------------------------------------- sessions

// Everything a run leaves: what it printed, each core's registers and count, memory.
struct Seen {
  std::string transcript;
  std::vector<toolchain::CoreState> cores;
  std::vector<std::int32_t> memory;
  long steps = 0;
  bool operator==(const Seen& o) const {
    const auto same = [](const toolchain::CoreState& a, const toolchain::CoreState& b) {
      return a.pc == b.pc && a.reg == b.reg && a.icount == b.icount && a.active == b.active;
    };
    return transcript == o.transcript && memory == o.memory && steps == o.steps && cores.size() == o.cores.size() &&
           same(cores[0], o.cores[0]) && same(cores[1], o.cores[1]);
  }
};

Seen seen(const toolchain::Session& s) {
  const auto m = s.memory();
  return Seen{std::string(s.printed().transcript), {s.cpu(0), s.cpu(1)}, std::vector<std::int32_t>(m.begin(), m.end()),
              s.steps()};
}

TEST(Session, TwoSessionsSteppedInTurnRunApart) {
  const toolchain::Program a = example("race.vn");
  const toolchain::Program b = example("factorial.vn");
  const toolchain::RunOptions random{toolchain::defaultLimit, toolchain::Schedule::random, 7};
  const auto alone = [](const toolchain::Program& p, const toolchain::RunOptions& o) {
    toolchain::Session s;
    EXPECT_TRUE(s.load(p.object));
    s.start(o);
    s.finish();
    return seen(s);
  };
  toolchain::Session sa, sb;
  ASSERT_TRUE(sa.load(a.object));
  ASSERT_TRUE(sb.load(b.object));
  sa.start(random);
  sb.start({});
  bool more = true;
  while (more) more = sa.step() | sb.step();
  EXPECT_EQ(seen(sa), alone(a, random));
  EXPECT_EQ(seen(sb), alone(b, {}));
}

TEST(Session, ARestoredSnapshotRunsOnAsIfItHadNeverLeft) {
  for (const char* name : {"race.vn", "dualcore.vn", "factorial.vn", "alloc.vn"}) {
    const toolchain::Program p = example(name);
    for (const toolchain::Schedule schedule : {toolchain::Schedule::alternate, toolchain::Schedule::random}) {
      const toolchain::RunOptions o{toolchain::defaultLimit, schedule, 99};
      toolchain::Session straight;
      ASSERT_TRUE(straight.load(p.object));
      straight.start(o);
      straight.finish();
      const Seen end = seen(straight);
      // Save a third of the way, run to the end, go back, run to the end again.
      toolchain::Session s;
      ASSERT_TRUE(s.load(p.object));
      s.start(o);
      for (long k = 0; k < end.steps / 3; ++k) s.step();
      const toolchain::Snapshot third = s.save();
      EXPECT_EQ(third.step(), end.steps / 3);
      const Seen there = seen(s);
      s.finish();
      EXPECT_EQ(seen(s), end) << name;
      s.restore(third);
      EXPECT_EQ(seen(s), there) << name;
      EXPECT_FALSE(s.ended());
      s.finish();
      EXPECT_EQ(seen(s), end) << name << " after the restore";
    }
  }
}

}  // namespace
