// vorn race: a program under the random schedule of every seed of a range, in worker
// processes on every processor; then each distinct result, the bytes printed and how each
// core ended, with how many seeds gave it and the first that did, so that a student can
// replay it with vorn trace. With --all, every schedule instead: each reachable outcome with
// a witness of the fewest preemptions, and with --explain the story of one.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "commands.hpp"
#include "exploration.hpp"
#include "explore/story.hpp"
#include "text/joined.hpp"
#include "decimal.hpp"
#include "diagnose/diagnostics.hpp"
#include "explore/children.hpp"
#include "explore/race.hpp"
#include "programfile.hpp"
#include "programoptions.hpp"
#include "progress.hpp"
#include "statuses.hpp"
#include "text/numbers.hpp"
#include "text/quoted.hpp"

namespace vorn {

namespace {

struct RaceArgs : ProgramArgs {
  std::optional<std::string> seeds;  // --seeds as given
  std::uint64_t firstseed = 1, lastseed = 1000;
  std::optional<int> jobs;  // none: one worker per processor
  bool all = false;
  std::optional<std::uint64_t> maxstates, maxmemory, maxseconds;  // --max-memory in MB
  bool json = false;
  std::optional<std::uint64_t> explain;  // the outcome whose story to tell, from 1
  bool limited = false;                  // --limit was given
};

constexpr std::uint64_t largestMemory = 1 << 20;  // MB: a terabyte

std::string number(std::uint64_t n) { return std::to_string(n); }

// The table of results: runs, first seed, each core's end, the output.
std::string table(const toolchain::RaceReport& r) {
  std::size_t wide[2] = {6, 6};
  int seedwide = 10;
  for (const auto& res : r.results) {
    for (std::size_t c = 0; c < 2; ++c) wide[c] = std::max(wide[c], res.outcome.ends[c].size());
    seedwide = std::max(seedwide, static_cast<int>(number(res.firstseed).size()));
  }
  std::string text;
  const auto row = [&text, &wide, seedwide](const std::string& runs, const std::string& seed, const std::string& zero,
                                            const std::string& one, const std::string& output) {
    char head[64];
    std::snprintf(head, sizeof head, "%6s  %*s  ", runs.c_str(), seedwide, seed.c_str());
    text += head;
    text += zero + std::string(wide[0] - zero.size() + 2, ' ');
    text += one + std::string(wide[1] - one.size() + 2, ' ');
    text += output;
    text += '\n';
  };
  row("runs", "first seed", "core 0", "core 1", "output");
  for (const auto& res : r.results) {
    row(number(res.runs), number(res.firstseed), res.outcome.ends[0], res.outcome.ends[1],
        toolchain::quoted(res.outcome.output));
  }
  return text;
}

// The race over the seeds, and its table of results.
int race(const RaceArgs& a) {
  const Loaded ready = readyprogram(a.file, a.werror);
  if (!ready) return ready.error();
  const toolchain::Program& p = *ready;
  // Each worker loads the file; a file vornsim refuses is said once, here.
  if (const toolchain::Result<void> loaded = toolchain::Session().load(p.object); !loaded) {
    return refused(p, loaded.error());
  }
  const toolchain::RaceOptions options{a.firstseed, a.lastseed, a.run.limit, a.jobs ? *a.jobs : toolchain::processors()};
  Progress progress("race", a.lastseed - a.firstseed + 1);
  const toolchain::RaceReport report =
      toolchain::race(p.object, options, [&progress](std::uint64_t done) { progress(done); });
  progress.clear();
  if (!report.error.empty()) {
    std::fprintf(stderr, "vorn race: %s; the results stand for %llu seeds\n", report.error.c_str(),
                 static_cast<unsigned long long>(report.runs));
  }
  const std::size_t n = report.results.size();
  std::printf("seeds %llu to %llu: %llu %s, %zu %s\n", static_cast<unsigned long long>(a.firstseed),
              static_cast<unsigned long long>(a.lastseed), static_cast<unsigned long long>(report.runs),
              report.runs == 1 ? "run" : "runs", n, n == 1 ? "result" : "different results");
  std::fputs(table(report).c_str(), stdout);
  std::printf("replay one: vorn trace %s --schedule random --seed S\n", toolchain::shown(p.path).c_str());
  if (!written("vorn race")) return statusUsage;
  return report.error.empty() ? statusOk : statusUsage;
}

// The options that only --all takes, and those it does not, or why the line is wrong.
std::string misused(const RaceArgs& a) {
  if (a.all) {
    if (a.seeds) return "--all explores every schedule: it takes no --seeds";
    if (a.jobs) return "--all explores in this one process: it takes no --jobs";
    if (a.limited) return "--all has no instruction limit: a schedule that comes round to a state it was in is a loop";
    return "";
  }
  for (const auto& [given, name] : {std::pair{a.maxstates.has_value(), "--max-states"},
                                    {a.maxmemory.has_value(), "--max-memory"},
                                    {a.maxseconds.has_value(), "--max-seconds"},
                                    {a.json, "--json"},
                                    {a.explain.has_value(), "--explain"}}) {
    if (given) return toolchain::joined(name, " goes with --all");
  }
  return "";
}

// Every schedule: the report of the outcomes, or the story of one.
int all(const RaceArgs& a) {
  const Loaded ready = readyprogram(a.file, a.werror);
  if (!ready) return ready.error();
  const toolchain::Program& p = *ready;
  toolchain::ExploreOptions options;
  if (a.maxstates) options.maxstates = *a.maxstates;
  if (a.maxmemory) options.maxmemory = static_cast<std::size_t>(*a.maxmemory) << 20;
  if (a.maxseconds) options.maxseconds = static_cast<double>(*a.maxseconds);
  const toolchain::Result<toolchain::Exploration> e = toolchain::explore(p.object, options);
  if (!e) return refused(p, e.error());
  if (a.explain) {
    if (*a.explain > e->outcomes.size()) {
      std::fprintf(stderr, "vorn race: --explain %llu: the report has %zu outcomes\n",
                   static_cast<unsigned long long>(*a.explain), e->outcomes.size());
      return statusUsage;
    }
    const toolchain::Result<toolchain::Story> s = toolchain::story(p, e->outcomes[*a.explain - 1]);
    if (!s) return refused(p, s.error());
    std::fputs(storytext(*e, *a.explain, *s).c_str(), stdout);
  } else {
    std::fputs((a.json ? exploredjson(*e) : exploredtext(p, *e)).c_str(), stdout);
  }
  if (!written("vorn race")) return statusUsage;
  return e->exhaustive ? statusOk : statusLimit;
}

}  // namespace

Runner racecommand(CLI::App& app) {
  auto a = std::make_shared<RaceArgs>();
  a->run.schedule = toolchain::Schedule::random;
  CLI::App* cmd = app.add_subcommand("race", "run a program under many random schedules and show each distinct result");
  programoptions(cmd, *a);
  cmd->add_option("--seeds", a->seeds, "the seeds to try, FIRST-LAST (default 1-1000)");
  cmd->add_option("--jobs", a->jobs, "worker processes (default: one per processor)")->transform(decimal(1, 1024));
  cmd->add_flag("--all", a->all, "explore every schedule instead: each outcome with a witness of the fewest preemptions");
  cmd->add_option("--max-states", a->maxstates, "--all: the most states to explore (default 10000000)")
      ->transform(decimal(1, toolchain::largestStates));
  cmd->add_option("--max-memory", a->maxmemory, "--all: the most memory the states may take, in MB (default 1024)")
      ->transform(decimal(1, largestMemory));
  cmd->add_option("--max-seconds", a->maxseconds, "--all: the most seconds to explore (default 60)")
      ->transform(decimal(1, 86400));
  cmd->add_flag("--json", a->json, "--all: the report as one JSON object");
  cmd->add_option("--explain", a->explain, "--all: the story of outcome N of the report, its witness in two lanes")
      ->transform(decimal(1, toolchain::largestStates));
  cmd->footer("\nReplay a result with: vorn trace FILE --schedule random --seed S, and an outcome of --all with\n"
              "vorn trace FILE --schedule replay:...\n\n" +
              statushelp("race") + statushelp("race --all", "Exit status with --all:") +
              "\nExamples:\n  vorn race examples/race.vn --seeds 1-1000\n  vorn race examples/race.vn --all\n");
  return [a, cmd] {
    a->limited = cmd->count("--limit") > 0;
    if (const std::string wrong = misused(*a); !wrong.empty()) {
      std::fprintf(stderr, "vorn race: %s\nRun 'vorn help race' for its options.\n", wrong.c_str());
      return int{statusUsage};
    }
    if (a->all) return all(*a);
    if (a->seeds) {
      const auto range = toolchain::parserange(*a->seeds, toolchain::largestSeed);
      if (!range) {
        std::fprintf(stderr,
                     "vorn: --seeds takes FIRST-LAST, two numbers from 0 to 18446744073709551615 with FIRST not "
                     "above LAST: %s\n",
                     range.error().c_str());
        return int{statusUsage};
      }
      a->firstseed = range->first;
      a->lastseed = range->second;
    }
    return race(*a);
  };
}

}  // namespace vorn
