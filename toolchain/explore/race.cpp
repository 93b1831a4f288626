#include "explore/race.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "explore/children.hpp"
#include "text/joined.hpp"
#include "text/memfile.hpp"
#include "explore/packing.hpp"

namespace toolchain {

namespace {

// ---------------------------------------------------------------- the wire between worker and parent

// A worker's messages: progress (seeds run since the last one), a result, the end of its share.
enum Tag : char { tagProgress = 'P', tagResult = 'R', tagDone = 'E' };

constexpr std::uint64_t progressEvery = 32;  // seeds between a worker's progress messages

// ---------------------------------------------------------------- tallies

struct Tally {
  std::uint64_t runs = 0;
  std::uint64_t firstseed = 0;
};

using Tallies = std::map<RaceOutcome, Tally>;

// Adds runs that gave an outcome, the lowest of them at seed, to a tally.
void count(Tallies& t, RaceOutcome outcome, std::uint64_t runs, std::uint64_t seed) {
  const auto [it, fresh] = t.try_emplace(std::move(outcome), Tally{0, seed});
  it->second.runs += runs;
  it->second.firstseed = std::min(it->second.firstseed, seed);
}

// ---------------------------------------------------------------- a worker

// Worker w of jobs: the seeds first + w, first + w + jobs, ... up to last, then its tallies.
[[noreturn]] void worker(std::string_view object, const RaceOptions& o, std::uint64_t w, int fd) {
  Session s;
  if (!s.load(object)) _exit(2);
  const Snapshot loaded = s.save();  // each seed starts from the loaded machine
  Tallies tallies;
  const std::uint64_t span = o.last - o.first;
  const auto jobs = static_cast<std::uint64_t>(o.jobs);
  std::uint64_t unreported = 0;
  for (std::uint64_t k = w; k <= span; k += jobs) {
    const std::uint64_t seed = o.first + k;
    s.restore(loaded);
    s.start(RunOptions{o.limit, Schedule::random, seed});
    s.finish();
    count(tallies, outcomeof(s), 1, seed);
    if (++unreported == progressEvery) {
      std::string wire(1, tagProgress);
      put(wire, unreported);
      if (!writeall(fd, wire)) _exit(1);
      unreported = 0;
    }
    if (span - k < jobs) break;
  }
  std::string wire(1, tagProgress);
  put(wire, unreported);
  for (const auto& [outcome, t] : tallies) {
    wire += tagResult;
    put(wire, t.runs);
    put(wire, t.firstseed);
    put(wire, outcome.output);
    for (const std::string& end : outcome.ends) put(wire, end);
  }
  wire += tagDone;
  _exit(writeall(fd, wire) ? 0 : 1);
}

// ---------------------------------------------------------------- the parent

struct Worker {
  std::string wire;   // bytes read and not yet taken
  bool done = false;  // its end message came
};

// Takes the whole messages at the front of a worker's bytes; false on a message that
// makes no sense.
bool take(Worker& w, Tallies& tallies, std::uint64_t& runs) {
  // A message not yet whole waits for the rest of its bytes.
  while (!w.wire.empty()) {
    Taker r(w.wire);
    const char tag = r.take<char>();
    if (tag == tagProgress) {
      const auto n = r.take<std::uint64_t>();
      if (!r.ok()) return true;
      runs += n;
    } else if (tag == tagResult) {
      const auto n = r.take<std::uint64_t>();
      const auto seed = r.take<std::uint64_t>();
      RaceOutcome o;
      o.output = r.text();
      for (std::string& end : o.ends) end = r.text();
      if (!r.ok()) return true;
      count(tallies, std::move(o), n, seed);
    } else if (tag == tagDone) {
      w.done = true;
    } else {
      return false;
    }
    w.wire.erase(0, r.used());
  }
  return true;
}

// Why a worker's share is missing, or "" when it sent it all.
std::string failure(const Worker& w, int status) {
  if (WIFSIGNALED(status)) return joined("a worker ended with signal ", std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !w.done) return "a worker failed before its seeds had run";
  return "";
}

// The results, most runs first, then by the first seed.
std::vector<RaceResult> ranked(Tallies& tallies) {
  std::vector<RaceResult> results;
  for (auto& [outcome, t] : tallies) results.push_back(RaceResult{outcome, t.runs, t.firstseed});
  std::sort(results.begin(), results.end(), [](const RaceResult& a, const RaceResult& b) {
    return a.runs != b.runs ? a.runs > b.runs : a.firstseed < b.firstseed;
  });
  return results;
}

}  // namespace

std::string coreend(const Session& s, int core) { return told(s, core, Surface::race); }

RaceOutcome outcomeof(const Session& s) {
  RaceOutcome o;
  o.output = s.printed().output;
  for (int c = 0; c < isa::coreCount; ++c) o.ends[static_cast<std::size_t>(c)] = coreend(s, c);
  return o;
}

RaceReport race(std::string_view object, const RaceOptions& options,
                const std::function<void(std::uint64_t)>& progress) {
  RaceOptions o = options;
  const std::uint64_t span = o.last - o.first;
  if (span < static_cast<std::uint64_t>(o.jobs)) o.jobs = static_cast<int>(span + 1);
  RaceReport report;
  Tallies tallies;
  std::vector<Worker> workers(static_cast<std::size_t>(o.jobs));
  const auto fail = [&report](const std::string& why) {
    if (report.error.empty()) report.error = why;
  };
  ChildHandlers h;
  h.work = [&](std::size_t w, int fd) { worker(object, o, w, fd); };
  h.received = [&](std::size_t w, std::string_view bytes) {
    workers[w].wire += bytes;
    const std::uint64_t before = report.runs;
    if (!take(workers[w], tallies, report.runs)) fail("a worker sent what no worker sends");
    if (report.runs != before) progress(report.runs);
  };
  h.ended = [&](std::size_t w, int status) { fail(failure(workers[w], status)); };
  h.failed = [&](std::size_t, bool nopipe, int error) {
    fail(joined(nopipe ? "no pipe for a worker: " : "no worker process: ", std::strerror(error)));
  };
  runchildren(workers.size(), o.jobs, h);
  report.results = ranked(tallies);
  return report;
}

}  // namespace toolchain
