// The race over many seeds: the racy example gives more than one result; every seed is run
// once, whatever the number of workers, which does not change the report; each result's
// first seed is the lowest that gives it and replays it; the ends of cores tell faults and
// limits apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "text/memfile.hpp"
#include "build/program.hpp"
#include "explore/race.hpp"

namespace {

namespace fs = std::filesystem;
using toolchain::RaceOptions;
using toolchain::RaceReport;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The object file of an example, built in-process.
std::string objectof(const std::string& name) {
  const toolchain::Program p =
      toolchain::build(name, *toolchain::kindof(name), readfile(fs::path(SOURCE_DIR "/examples") / name));
  EXPECT_EQ(p.failed, toolchain::Stage::none) << name;
  return p.object;
}

// The outcome of one seed, run here.
toolchain::RaceOutcome runseed(const std::string& object, std::uint64_t seed, int limit = toolchain::defaultLimit) {
  toolchain::Session s;
  EXPECT_TRUE(s.load(object));
  s.start(toolchain::RunOptions{limit, toolchain::Schedule::random, seed});
  s.finish();
  return toolchain::outcomeof(s);
}

RaceReport racing(const std::string& object, RaceOptions o) {
  return toolchain::race(object, o, [](std::uint64_t) {});
}

TEST(Race, TheRacyExampleEndsInMoreThanOneWayAndEveryFirstSeedReplaysItsResult) {
  const std::string object = objectof("race.vn");
  const RaceReport r = racing(object, RaceOptions{1, 300, toolchain::defaultLimit, 4});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.runs, 300u);
  ASSERT_GT(r.results.size(), 1u);
  std::uint64_t runs = 0;
  std::map<std::string, std::uint64_t> seen;  // each output, once
  for (std::size_t k = 0; k < r.results.size(); ++k) {
    const toolchain::RaceResult& res = r.results[k];
    runs += res.runs;
    EXPECT_EQ(seen.count(res.outcome.output), 0u);
    seen[res.outcome.output] = res.firstseed;
    EXPECT_EQ(runseed(object, res.firstseed), res.outcome) << res.firstseed;
    if (k > 0) {
      const toolchain::RaceResult& before = r.results[k - 1];
      EXPECT_TRUE(before.runs > res.runs || (before.runs == res.runs && before.firstseed < res.firstseed));
    }
    EXPECT_EQ(res.outcome.ends[0], "stopped");
    EXPECT_EQ(res.outcome.ends[1], "stopped");
  }
  EXPECT_EQ(runs, 300u);
  // No lower seed gives a result than its first seed: seeds run one by one agree.
  std::map<std::string, std::uint64_t> first;
  std::map<std::string, std::uint64_t> counted;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const std::string out = runseed(object, seed).output;
    first.try_emplace(out, seed);
    ++counted[out];
  }
  EXPECT_EQ(first, seen);
  for (const auto& res : r.results) EXPECT_EQ(counted[res.outcome.output], res.runs);
}

TEST(Race, TheReportIsTheSameForAnyNumberOfWorkers) {
  const std::string object = objectof("race.vn");
  const RaceReport one = racing(object, RaceOptions{40, 139, toolchain::defaultLimit, 1});
  for (const int jobs : {2, 7, 100, 500}) {
    const RaceReport many = racing(object, RaceOptions{40, 139, toolchain::defaultLimit, jobs});
    EXPECT_EQ(many.runs, 100u) << jobs;
    ASSERT_EQ(many.results.size(), one.results.size()) << jobs;
    for (std::size_t k = 0; k < one.results.size(); ++k) {
      EXPECT_EQ(many.results[k].outcome, one.results[k].outcome) << jobs;
      EXPECT_EQ(many.results[k].runs, one.results[k].runs) << jobs;
      EXPECT_EQ(many.results[k].firstseed, one.results[k].firstseed) << jobs;
    }
  }
}

TEST(Race, TheEdgesOfTheSeedRangeEachRunOnce) {
  const std::string object = objectof("race.vn");
  const std::uint64_t top = ~std::uint64_t{0};
  const RaceReport r = racing(object, RaceOptions{top - 9, top, toolchain::defaultLimit, 3});
  EXPECT_EQ(r.runs, 10u);
  std::uint64_t runs = 0;
  for (const auto& res : r.results) {
    runs += res.runs;
    EXPECT_GE(res.firstseed, top - 9);
    EXPECT_EQ(runseed(object, res.firstseed), res.outcome);
  }
  EXPECT_EQ(runs, 10u);
  EXPECT_EQ(racing(object, RaceOptions{0, 0, toolchain::defaultLimit, 8}).runs, 1u);
}

TEST(Race, CoresEndStoppedAtTheLimitRunningOrWithTheError) {
  // Core 0 starts core 1 and loops; core 1 divides by zero, or loops too.
  const std::string faults = "586417, 100, 4, 51,0,0,15, 9,0,0,101, 15,2,0,1, 13,1,2,0, 20, 1, 102, 0";
  const toolchain::RaceOutcome f = runseed(faults, 5);
  EXPECT_EQ(f.ends[0], "running");
  EXPECT_EQ(f.ends[1], "error: divide by zero at 103");
  const std::string loops = "586417, 100, 2, 51,0,0,15, 9,0,0,101, 20, 1, 101, 0";
  const toolchain::RaceOutcome l = runseed(loops, 5, 30);
  EXPECT_TRUE((l.ends[0] == "limit") != (l.ends[1] == "limit"));
  const std::string alone = "586417, 100, 1, 51,0,0,0, 20, 0, 0";
  const toolchain::RaceOutcome a = runseed(alone, 5);
  EXPECT_EQ(a.ends[0], "stopped");
  EXPECT_EQ(a.ends[1], "not started");
  // Counts are no part of an outcome: two limits give one result.
  const RaceReport r = racing(loops, RaceOptions{1, 50, 30, 2});
  EXPECT_LE(r.results.size(), 2u);
}

}  // namespace
