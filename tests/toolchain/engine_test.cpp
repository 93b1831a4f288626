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
  while (more) {
    const bool a1 = sa.step();  // both step in each round, whichever has ended
    const bool b1 = sb.step();
    more = a1 || b1;
  }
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

namespace {

// ---------------------------------------------------------------- going back

// What a step leaves that a user can see: both cores, what was printed, the core the
// schedule picks next, and (where asked) the whole memory.
struct Mark {
  std::array<toolchain::CoreState, 2> cores;
  std::string transcript;
  int next = -1;
  std::int32_t heap = 0;
  std::vector<std::int32_t> memory;
  bool same(const Mark& o) const {
    for (int c = 0; c < 2; ++c) {
      const auto& a = cores[static_cast<std::size_t>(c)];
      const auto& b = o.cores[static_cast<std::size_t>(c)];
      if (a.pc != b.pc || a.reg != b.reg || a.icount != b.icount || a.active != b.active) return false;
    }
    return transcript == o.transcript && next == o.next && heap == o.heap && memory == o.memory;
  }
};

Mark mark(const Debugger& d, bool withmemory) {
  const toolchain::Session& s = d.session();
  Mark m{{s.cpu(0), s.cpu(1)}, std::string(s.printed().transcript), s.peek(), s.heapptr(), {}};
  if (withmemory) m.memory.assign(s.memory().begin(), s.memory().end());
  return m;
}

// Every example, under alternate and three random seeds, stepped forward to its end and
// then back one instruction at a time to its start: each step back gives what the step
// forward gave there (the whole memory every 61st step and at the last ten).
TEST(Engine, SteppingBackGivesWhatSteppingForwardGave) {
  std::vector<fs::path> examples;
  for (const auto& e : fs::directory_iterator(fs::path(SOURCE_DIR) / "examples")) {
    const std::string ext = e.path().extension();
    if (ext == ".vn" || ext == ".s" || ext == ".obj") examples.push_back(e.path());
  }
  ASSERT_GT(examples.size(), 20u);
  const std::vector<toolchain::RunOptions> schedules = {{toolchain::defaultLimit, toolchain::Schedule::alternate, 0},
                                                        {toolchain::defaultLimit, toolchain::Schedule::random, 1},
                                                        {toolchain::defaultLimit, toolchain::Schedule::random, 2},
                                                        {toolchain::defaultLimit, toolchain::Schedule::random, 3}};
  for (const fs::path& path : examples) {
    const toolchain::Program p = built(path.filename(), readfile(path));
    for (const toolchain::RunOptions& o : schedules) {
      Debugger d(p, SIZE_MAX, 97);
      ASSERT_TRUE(d.start(o)) << path;
      std::vector<Mark> marks;
      const auto sampled = [](long step, long last) { return step % 61 == 0 || step > last - 10; };
      long last = 0;
      for (;;) {
        marks.push_back(mark(d, true));
        if (d.stepinstruction().reason != StopReason::step) break;
        ++last;
      }
      last = d.session().steps();
      marks.resize(static_cast<std::size_t>(last) + 1);
      marks.back() = mark(d, true);
      for (long step = last; step > 0; --step) {
        ASSERT_EQ(d.stepback().reason, step == 1 ? StopReason::start : StopReason::step);
        ASSERT_EQ(d.session().steps(), step - 1);
        const Mark& want = marks[static_cast<std::size_t>(step - 1)];
        Mark got = mark(d, sampled(step - 1, last));
        if (got.memory.empty()) got.memory = {};
        Mark cut = want;
        if (got.memory.empty()) cut.memory.clear();
        ASSERT_TRUE(got.same(cut)) << path << " seed " << o.seed << " at step " << step - 1;
      }
      // And forward again to the end by going to the last step.
      d.gotostep(last);
      EXPECT_TRUE(mark(d, true).same(marks.back())) << path;
      EXPECT_EQ(d.state(), RunState::ended) << path;
    }
  }
}

// The engine carries the run's watch: its findings stand at the step the run stands at, going
// back takes them back, and going forward again finds them once more.
TEST(Engine, TheWatchGoesBackAndForthWithTheRun) {
  const toolchain::Program p = built("m.vn", "marks[5]\ntotal\nmain()\n  i = 5\n  marks[i] = 7\n  print(total)\n");
  Debugger d(p, SIZE_MAX, 3);
  ASSERT_TRUE(d.start({}));
  d.run();
  ASSERT_EQ(d.runwatch().findings().size(), 1u);
  const long at = d.runwatch().findings()[0].step;
  d.gotostep(at - 1);
  EXPECT_TRUE(d.runwatch().findings().empty());
  d.gotostep(at);
  ASSERT_EQ(d.runwatch().findings().size(), 1u);
  EXPECT_EQ(d.runwatch().findings()[0].step, at);
  d.run();
  EXPECT_EQ(d.runwatch().findings().size(), 1u);
}

TEST(Engine, ReverseStepsStopWhereTheForwardOnesWould) {
  Debugger d(example("factorial.vn"), SIZE_MAX, 50);
  ASSERT_TRUE(d.start({}));
  // Forward: 26, 27, 28, into fact at 21, 22; then back the same way.
  std::vector<long> steps;
  std::vector<int> lines;
  for (int k = 0; k < 5; ++k) {
    d.stepinto(0);
    steps.push_back(d.session().steps());
    lines.push_back(lineof(d));
  }
  ASSERT_EQ(lines, (std::vector<int>{26, 27, 28, 21, 22}));
  for (int k = 3; k >= 0; --k) {
    EXPECT_EQ(d.reversestep(0).reason, StopReason::step);
    EXPECT_EQ(d.session().steps(), steps[static_cast<std::size_t>(k)]) << "back to line " << lines[static_cast<std::size_t>(k)];
  }
  EXPECT_EQ(d.reversestep(0).reason, StopReason::start);
  EXPECT_EQ(d.session().steps(), 0);
  // Over calls backwards: from after the first print (line 29), back over it to 28, not into fact.
  d.gotostep(0);
  for (int k = 0; k < 3; ++k) d.stepinto(0);
  const long print = d.session().steps();
  d.stepover(0);
  ASSERT_EQ(lineof(d), 29);
  d.reversenext(0);
  EXPECT_EQ(d.session().steps(), print);
  // Out of a call backwards: from inside fact, back to the call in main.
  d.stepinto(0);
  ASSERT_EQ(lineof(d), 21);
  d.reversefinish(0);
  EXPECT_EQ(d.frames(0).size(), 1u);
  EXPECT_EQ(lineof(d), 28);
  EXPECT_EQ(isa::decode(d.session().word(d.session().cpu(0).pc)).op, isa::opJAL);
}

TEST(Engine, ReverseContinueFindsTheBreakpointBeforeOrTheStart) {
  Debugger d(example("factorial.vn"), SIZE_MAX, 64);
  ASSERT_TRUE(d.start({}));
  d.addbreak(BreakKind::line, 28);
  std::vector<long> hits;
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(d.run().reason, StopReason::breakpoint);
    hits.push_back(d.session().steps());
  }
  for (int k = 2; k >= 0; --k) {
    const toolchain::Stop s = d.reversecontinue();
    EXPECT_EQ(s.reason, StopReason::breakpoint);
    EXPECT_EQ(d.session().steps(), hits[static_cast<std::size_t>(k)]);
  }
  EXPECT_EQ(d.reversecontinue().reason, StopReason::start);
  EXPECT_EQ(d.session().steps(), 0);
  // Forward again, the breakpoints stop where they stopped before.
  ASSERT_EQ(d.run().reason, StopReason::breakpoint);
  EXPECT_EQ(d.session().steps(), hits[0]);
}

TEST(Engine, WhoWroteAWordARegisterAndALocal) {
  // total is written by main three times; r1 (i) counts the rounds.
  const toolchain::Program p = built("who.vn",
                                     "total\n"
                                     "main()\n"
                                     "  i = 0\n"
                                     "  while (i < 3)\n"
                                     "    total = total + i\n"
                                     "    i = i + 1\n"
                                     "  print(total)\n");
  Debugger d(p, SIZE_MAX, 8);
  ASSERT_TRUE(d.start({}));
  d.run();
  ASSERT_EQ(d.state(), RunState::ended);
  const std::int32_t total = p.compiled.globals.at(0).address;
  const std::vector<toolchain::WordWrite> w = d.history().writes(total, d.session().steps(), 10);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].value, 3);  // 0 + 1 + 2, the latest first
  EXPECT_EQ(w[0].old, 1);
  EXPECT_EQ(w[2].old, 0);
  EXPECT_EQ(d.index().line(w[0].pc), 5);
  EXPECT_LT(w[1].step, w[0].step);
  // Back at the second write's step, the word's last write is that one.
  d.gotostep(w[1].step);
  EXPECT_EQ(d.session().word(total), 1);
  EXPECT_EQ(d.history().lastwrite(total, d.session().steps())->step, w[1].step);
  // i lives in r1: its last write so far is line 6's, and main's frame holds it.
  const int reg = p.compiled.definitions.back().locals.at(0).reg;
  const std::int32_t fp = d.session().cpu(0).reg[isa::regFP];
  const std::optional<toolchain::StepRecord> r = d.lastregwrite(0, reg, fp);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(d.index().line(r->pc), 6);
  EXPECT_EQ(r->after[static_cast<std::size_t>(reg)], 1);
  EXPECT_EQ(d.session().steps(), w[1].step);  // asking moved nothing
  const std::vector<toolchain::StepRecord> all = d.regwrites(0, reg, 10, fp);
  ASSERT_EQ(all.size(), 2u);  // i = 0, then i = 1
  EXPECT_EQ(d.index().line(all[1].pc), 3);
}

TEST(Engine, TheHistoryKeepsFewBytesAndStopsAtItsBudget) {
  // A program that writes 400 words of an array over and over until the limit.
  const toolchain::Program p = built("spin.vn", "a[400]\nmain()\n  while (1)\n    i = 0\n    while (i < 400)\n      a[i] = i\n      i = i + 1\n");
  Debugger d(p, SIZE_MAX, 256);
  ASSERT_TRUE(d.start(toolchain::RunOptions{100000, toolchain::Schedule::alternate, 0}));
  d.run(std::numeric_limits<long>::max());
  const toolchain::History& h = d.history();
  EXPECT_EQ(h.furthest(), d.session().steps());
  EXPECT_GT(h.snapshots(), 300u);
  // Snapshots share the pages the run did not change: far less than a copy of memory each.
  EXPECT_LT(h.bytes(), h.snapshots() * sizeof(std::int32_t) * isa::memSize / 8);
  // Past its budget it remembers no more, and the run goes on.
  toolchain::Session s;
  ASSERT_TRUE(s.load(p.object));
  s.start(toolchain::RunOptions{200000, toolchain::Schedule::alternate, 0});
  toolchain::History small(64, 256 * 1024);
  small.begin(s);
  toolchain::StepRecord r;
  while (s.step(&r)) small.note(s, r);
  EXPECT_TRUE(small.full());
  EXPECT_LT(small.furthest(), s.steps());
  EXPECT_LT(small.bytes(), 256 * 1024 + 64 * 1024);
  EXPECT_EQ(small.coreof(small.furthest() + 1), -1);
}

}  // namespace
