// The run loop of the toolchain: vornsim's transcript under the alternate schedule, the
// limit, the random schedule and its seed, faults and what a tracer sees of each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "text/memfile.hpp"
#include "run/schedule.hpp"
#include "run/session.hpp"

namespace {

namespace fs = std::filesystem;
using toolchain::RunOptions;
using toolchain::Schedule;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An object file from instruction words (op, r1, r2, imm) at 100 and data words at 20.
std::string object(std::initializer_list<std::array<int, 4>> code, std::initializer_list<int> word20 = {}) {
  std::string text = "586417, 100, " + std::to_string(code.size()) + ",\n";
  for (const auto& w : code) {
    for (const int f : w) text += std::to_string(f) + ", ";
    text += "\n";
  }
  text += "20, " + std::to_string(word20.size()) + ",\n";
  for (const int w : word20) text += std::to_string(w) + ", \n";
  return text + "0\n";
}

// Runs an object file to its end; gives the one stream the program and vornsim wrote.
struct Ran {
  std::string text;
  toolchain::RunOutcome status;
  toolchain::CoreReport zero, one;
};

Ran run(const std::string& obj, RunOptions options = {}) {
  toolchain::MemOut out;
  toolchain::Session s(out.file(), out.file());
  EXPECT_TRUE(s.load(obj));
  s.start(options);
  s.finish();
  return Ran{out.text(), s.status(), s.core(0), s.core(1)};
}

// A program for two cores that both print while they count: core 0 prints 'a', core 1 'b'.
const std::string racers = object(
    {
        {15, 1, 0, 'a'},  // 100 ori r1 r0 'a'
        {51, 0, 0, 15},   // 101 trap 15: core 1 at 106
        {51, 1, 0, 2},    // 102 print r1
        {51, 1, 0, 2},    // 103 print r1
        {51, 1, 0, 2},    // 104 print r1
        {51, 0, 0, 0},    // 105 stop
        {15, 1, 0, 'b'},  // 106 ori r1 r0 'b'
        {51, 1, 0, 2},    // 107
        {51, 1, 0, 2},    // 108
        {51, 0, 0, 0},    // 109 stop
    },
    {106});

TEST(Session, AlternateRunsAsVornsimOnEveryExampleObject) {
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".obj") continue;
    const std::string out = readfile(fs::path(entry.path()).replace_extension(".out"));
    EXPECT_EQ(run(readfile(entry.path())).text, out.substr(out.find('\n') + 1)) << entry.path();
  }
}

TEST(Session, TheLimitEndsTheRunAfterThePassThatPassesIt) {
  const std::string loop = object({{9, 0, 0, 100}});  // jf r0 100
  Ran r = run(loop);
  EXPECT_EQ(r.status, toolchain::runLimit);
  EXPECT_EQ(r.zero.end, toolchain::coreLimit);
  EXPECT_EQ(r.zero.count, toolchain::defaultLimit + 1);
  EXPECT_EQ(r.one.end, toolchain::coreNone);
  r = run(loop, RunOptions{50, Schedule::alternate, 0});
  EXPECT_EQ(r.zero.count, 51);
  // A stop as the instruction that passes the limit: every core stopped, the run is complete.
  const std::string stopsat = object({{8, 1, 0, 100}, {51, 0, 0, 0}});  // jt r1 100 is never taken
  r = run(stopsat, RunOptions{1, Schedule::alternate, 0});
  EXPECT_EQ(r.text, "stop, core 0 execute 2 inst.\n");
  EXPECT_EQ(r.status, toolchain::runStopped);
}

TEST(Session, TheOtherCoreIsStillRunningWhenOneReachesTheLimit) {
  const std::string obj = object({{51, 0, 0, 15}, {9, 0, 0, 101}, {51, 0, 0, 0}}, {102});
  const Ran r = run(obj, RunOptions{20, Schedule::alternate, 0});
  EXPECT_EQ(r.zero.end, toolchain::coreLimit);
  EXPECT_EQ(r.one.end, toolchain::coreStopped);
  const std::string busy = object({{51, 0, 0, 15}, {51, 0, 0, 0}, {9, 0, 0, 102}}, {102});
  const Ran b = run(busy, RunOptions{20, Schedule::alternate, 0});
  EXPECT_EQ(b.zero.end, toolchain::coreStopped);
  EXPECT_EQ(b.one.end, toolchain::coreLimit);
  EXPECT_EQ(b.status, toolchain::runLimit);
}

TEST(Session, RandomScheduleIsTheSeedsOwn) {
  // SplitMix64's first outputs for seed 0, as its definition gives them.
  toolchain::SplitMix64 mix(0);
  EXPECT_EQ(mix.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(mix.next(), 0x6E789E6AA1B965F4ull);
  // The same seed, the same interleaving; some seeds interleave differently.
  const std::string first = run(racers, RunOptions{toolchain::defaultLimit, Schedule::random, 7}).text;
  EXPECT_EQ(run(racers, RunOptions{toolchain::defaultLimit, Schedule::random, 7}).text, first);
  bool other = false;
  for (std::uint64_t seed = 0; seed < 20 && !other; ++seed) {
    other = run(racers, RunOptions{toolchain::defaultLimit, Schedule::random, seed}).text != first;
  }
  EXPECT_TRUE(other);
}

TEST(Session, RandomDrawsOnlyWhileBothCoresAreActive) {
  // Core 0 alone: each step is core 0's, and the draws the run would take, none.
  const std::string alone = object({{15, 1, 0, 'x'}, {51, 1, 0, 2}, {51, 0, 0, 0}});
  EXPECT_EQ(run(alone, RunOptions{toolchain::defaultLimit, Schedule::random, 3}).text, run(alone).text);
  // With both active, the core of each step is the lowest bit of the seed's next draw.
  toolchain::MemOut out;
  toolchain::Session s(out.file(), out.file());
  ASSERT_TRUE(s.load(racers));
  s.start(RunOptions{toolchain::defaultLimit, Schedule::random, 11});
  toolchain::SplitMix64 mix(11);
  toolchain::StepRecord r;
  ASSERT_TRUE(s.step(&r));  // 100
  ASSERT_TRUE(s.step(&r));  // 101 starts core 1
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(s.step(&r));
    EXPECT_EQ(r.core, static_cast<int>(mix.next() & 1u)) << k;
  }
}

TEST(Session, UnderRandomTheRunEndsAtTheInstructionThatPassesTheLimit) {
  const std::string loop = object({{9, 0, 0, 100}});
  const Ran r = run(loop, RunOptions{30, Schedule::random, 1});
  EXPECT_EQ(r.zero.count, 31);
  EXPECT_EQ(r.status, toolchain::runLimit);
}

TEST(Schedule, ReadsAlternateRandomAndReplaysAndRefusesTheRest) {
  using toolchain::Replay;
  const std::vector<std::pair<std::string, Replay>> replays = {
      {"replay:", {}},
      {"replay:1:1", {{1, 1}}},
      {"replay:0:12,1:3,0:40", {{0, 12}, {1, 3}, {0, 40}}},
      {"replay:0:1,0:2", {{0, 1}, {0, 2}}},
      {"replay:1:18446744073709551615", {{1, 18446744073709551615ull}}},
  };
  for (const auto& [text, list] : replays) {
    const auto s = toolchain::scheduleof(text);
    ASSERT_TRUE(s) << text;
    EXPECT_EQ(s->schedule, Schedule::replay);
    EXPECT_EQ(s->replay, list) << text;
    EXPECT_EQ(toolchain::scheduletext(s->schedule, s->replay), text);
  }
  EXPECT_EQ(toolchain::scheduleof("alternate")->schedule, Schedule::alternate);
  EXPECT_EQ(toolchain::scheduleof("random")->schedule, Schedule::random);
  for (const char* bad : {"replay", "Replay:0:1", "replay:2:1", "replay:0:0", "replay:0:", "replay::1", "replay:0:1,",
                          "replay:,0:1", "replay:0:1,,1:2", "replay:01:1", "replay:0:+1", "replay:0:1 ", "replay:0-1",
                          "replay:0:18446744073709551616", "alternate ", ""}) {
    EXPECT_FALSE(toolchain::scheduleof(bad)) << bad;
  }
  toolchain::Replay r;
  for (const int core : {0, 0, 1, 0, 0, 0}) toolchain::addturn(r, core);
  EXPECT_EQ(toolchain::replaytext(r), "0:2,1:1,0:3");
}

// The cores a session chose at the steps at which both were active.
std::vector<int> choices(const std::string& obj, const RunOptions& options) {
  toolchain::Session s(nullptr, nullptr);
  EXPECT_TRUE(s.load(obj));
  s.start(options);
  std::vector<int> chosen;
  toolchain::StepRecord r;
  for (;;) {
    const bool both = s.cpu(0).active && s.cpu(1).active;
    if (!s.step(&r)) break;
    if (both) chosen.push_back(r.core);
  }
  return chosen;
}

TEST(Session, AReplayChoosesFromItsListThenAlternatesFromTheOtherCore) {
  RunOptions o;
  o.schedule = Schedule::replay;
  // Once core 1 is started each core has four steps left (core 0 three prints and its stop,
  // core 1 its ori, two prints and its stop). The list is used only where both are active;
  // then the other core than the last choice, and so on.
  o.replay = {{0, 1}, {1, 2}};
  EXPECT_EQ(choices(racers, o), (std::vector<int>{0, 1, 1, 0, 1, 0, 1}));
  o.replay = {{1, 1}, {0, 3}};
  EXPECT_EQ(choices(racers, o), (std::vector<int>{1, 0, 0, 0, 1, 0}));
  // With no list the cores alternate from core 1, as vornsim's passes do once core 0 has
  // started core 1.
  o.replay = {};
  EXPECT_EQ(run(racers, o).text, run(racers).text);
  // A list longer than the run is harmless: once core 0 has stopped, core 1 runs alone.
  o.replay = {{0, 100}};
  EXPECT_EQ(choices(racers, o), (std::vector<int>{0, 0, 0, 0}));
}

TEST(Session, AReplayKeepsTheLimitOfTheRandomScheduleAndItsPlaceInASnapshot) {
  RunOptions o;
  o.schedule = Schedule::replay;
  o.limit = 30;
  const Ran r = run(object({{9, 0, 0, 100}}), o);
  EXPECT_EQ(r.zero.count, 31);
  EXPECT_EQ(r.status, toolchain::runLimit);
  // A snapshot taken halfway through the list runs on from the same place in it.
  o.limit = toolchain::defaultLimit;
  o.replay = {{1, 1}, {0, 1}, {1, 2}};
  toolchain::Session s(nullptr, nullptr);
  ASSERT_TRUE(s.load(racers));
  s.start(o);
  for (int k = 0; k < 4; ++k) s.step();
  const toolchain::Snapshot half = s.save();
  s.finish();
  const std::string whole(s.printed().transcript);
  s.restore(half);
  s.finish();
  EXPECT_EQ(s.printed().transcript, whole);
}

TEST(Session, AFaultEndsTheRunAndNamesItsCoreAddressAndWord) {
  // Core 1 divides by zero at 103 while core 0 loops.
  const std::string obj = object({{51, 0, 0, 15}, {9, 0, 0, 101}, {15, 2, 0, 1}, {13, 1, 2, 0}}, {102});
  toolchain::MemOut out;
  toolchain::Session s(out.file(), out.file());
  ASSERT_TRUE(s.load(obj));
  s.start({});
  s.finish();
  EXPECT_EQ(s.status(), toolchain::runFault);
  ASSERT_TRUE(s.fault() != nullptr);
  EXPECT_EQ(s.fault()->core, 1);
  EXPECT_EQ(s.fault()->at, 103);
  EXPECT_EQ(s.fault()->text, "divide by zero");
  EXPECT_EQ(s.fault()->word, isa::encode(13, 1, 2, 0));
  EXPECT_EQ(s.core(0).end, toolchain::coreRunning);
  EXPECT_EQ(s.core(1).end, toolchain::coreFault);
  EXPECT_EQ(out.text(), "error: divide by zero at 103\n");
  // A fetch outside memory has no word.
  toolchain::Session t(out.file(), out.file());
  ASSERT_TRUE(t.load(object({{7, 1, 0, 25000}})));  // jal r1 25000
  t.start({});
  t.finish();
  EXPECT_TRUE(t.fault()->fetch);
  EXPECT_EQ(t.fault()->at, 25000);
}

TEST(Session, ARecordShowsRegistersAndTheWordWritten) {
  const std::string obj = object({{15, 3, 0, 9}, {3, 3, 0, 5000}, {51, 0, 0, 0}});
  toolchain::Session s(nullptr, nullptr);
  ASSERT_TRUE(s.load(obj));
  s.start({});
  toolchain::StepRecord r;
  ASSERT_TRUE(s.step(&r));
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(r.pc, 100);
  EXPECT_EQ(r.before[3], 0);
  EXPECT_EQ(r.after[3], 9);
  EXPECT_FALSE(r.wrote);
  ASSERT_TRUE(s.step(&r));
  EXPECT_TRUE(r.wrote);
  EXPECT_EQ(r.write.addr, 5000);
  EXPECT_EQ(r.write.value, 9);
  ASSERT_TRUE(s.step(&r));
  EXPECT_FALSE(s.step(&r));
  EXPECT_TRUE(s.ended());
}

TEST(Session, RefusedObjectFilesGiveVornsimsMessage) {
  toolchain::Session s(nullptr, nullptr);
  for (const auto& [object, message] : std::vector<std::pair<std::string, std::string>>{
           {"hello", "not vorn object"}, {"", "not vorn object"}, {"586417, 100, 2, 1, 2", "bad object file"}}) {
    const toolchain::Result<void> loaded = s.load(object);
    ASSERT_FALSE(loaded) << object;
    EXPECT_EQ(loaded.error(), message);
  }
}

TEST(MemOut, KeepsUpToItsCapAndCountsTheRest) {
  toolchain::MemOut b(5);
  std::fputs("abcdefgh", b.file());
  EXPECT_EQ(b.text(), "abcde");
  EXPECT_EQ(b.written(), 8u);
  EXPECT_TRUE(b.truncated());
  b.clear();
  EXPECT_EQ(b.text(), "");
}

}  // namespace
