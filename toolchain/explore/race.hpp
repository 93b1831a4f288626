// A race: one program run under the random schedule of every seed of a range, to find the
// results its interleavings can give. The seeds are shared among worker processes (the
// libraries keep their state in globals, so each worker is a forked copy with a machine of
// its own); each tallies its results and sends them, with its progress, through a pipe.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/session.hpp"

namespace toolchain {

// What a run gave, its counts left out: the bytes it printed and how each core ended.
struct RaceOutcome {
  std::string output;
  std::array<std::string, isa::coreCount> ends;  // coreend of each core
  bool operator==(const RaceOutcome&) const = default;
  // An order for the tallies' map (written out: the C++ library of some toolchains gives
  // std::string no operator<=>).
  bool operator<(const RaceOutcome& o) const {
    if (output != o.output) return output < o.output;
    return std::lexicographical_compare(ends.begin(), ends.end(), o.ends.begin(), o.ends.end());
  }
};

// A distinct outcome, how many seeds gave it and the lowest of them.
struct RaceResult {
  RaceOutcome outcome;
  std::uint64_t runs = 0;
  std::uint64_t firstseed = 0;
};

struct RaceOptions {
  std::uint64_t first = 1;  // the seeds first..last, both included
  std::uint64_t last = 1000;
  int limit = defaultLimit;
  int jobs = 1;  // worker processes, at least 1
};

struct RaceReport {
  std::vector<RaceResult> results;  // most runs first, then by first seed
  std::uint64_t runs = 0;           // seeds run
  std::string error;                // a worker that failed, in a sentence; empty when all did their share
};

// How a core ended a run, as a race tells outcomes apart: "stopped", "limit", "running",
// "not started", or vornsim's line for a run-time error ("error: divide by zero at 103").
std::string coreend(const Session& s, int core);

// What one run of a session gave.
RaceOutcome outcomeof(const Session& s);

// Runs the object file (which vornsim must accept) under every seed of the range. progress
// is told, in this process, how many seeds have run so far.
RaceReport race(std::string_view object, const RaceOptions& options,
                const std::function<void(std::uint64_t)>& progress);

}  // namespace toolchain
