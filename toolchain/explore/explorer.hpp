// Every schedule of the two cores: an exploration of all the interleavings a program can run,
// which proves what it can do where a race over seeds only samples. Runs that reach the same
// machine state are merged; the choice of core is offered only where the order can matter
// (the reduction), and schedules are taken by fewest preemptions first, so that each outcome
// comes with a witness of the fewest preemptions that reaches it, as a replay schedule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "isa.hpp"
#include "result.hpp"
#include "run/outcomes.hpp"
#include "run/schedule.hpp"
#include "run/session.hpp"

namespace toolchain {

inline constexpr std::uint64_t largestStates = 4'000'000'000;  // the store numbers states in 32 bits

// What the bounds of an exploration are; the first one reached ends it.
struct ExploreOptions {
  std::uint64_t maxstates = 10'000'000;
  std::size_t maxmemory = std::size_t{1024} << 20;  // bytes
  double maxseconds = 60;
  bool reduce = true;  // offer a choice of core only where the order can matter
  // Memory words set after the program is loaded and before it starts (a test's globals).
  std::vector<std::pair<std::int32_t, std::int32_t>> words;
  // Memory words whose values at the end tell outcomes apart too (a test's checked globals).
  std::vector<std::int32_t> watched;
};

enum class Bound { none, states, memory, seconds };
std::string_view boundname(Bound b);

struct ExploredError {
  int core = 0;
  std::int32_t at = 0;  // the instruction's address
  std::string text;     // vornsim's words: "divide by zero", ...
  bool operator==(const ExploredError&) const = default;
};

// One reachable outcome: what the program printed, how each core ended (and the watched words),
// with a witness of the fewest preemptions (a preemption: a switch away from a core that could
// have gone on). Two outcomes differ in one of these.
struct ExploredOutcome {
  std::string output;
  std::array<CoreOutcome, isa::coreCount> ends{};  // none, stopped, fault, running or forever
  std::optional<ExploredError> error;
  std::vector<std::int32_t> watched;  // the watched words at the end (none for a loop)
  std::array<std::int64_t, isa::coreCount> counts{};  // each core's instructions in the witness
  Replay witness;  // the choices of the witness, from the start to the end (or to the loop)
  Replay loop;     // for a program that runs for ever: the choices of one turn of its loop
  long steps = 0;  // the witness's steps (without the loop)
  long loopsteps = 0;
  int preemptions = 0;  // the witness's (without the loop)
};

struct Exploration {
  bool exhaustive = false;  // every schedule was explored
  Bound bound = Bound::none;
  std::uint64_t states = 0;  // distinct machine states explored
  std::size_t bytes = 0;     // the most the states and the search held at once
  double seconds = 0;
  // By fewest preemptions, then by output, then by the ends.
  std::vector<ExploredOutcome> outcomes;
};

// The options that replay an outcome's witness (its loop after it, for a program that runs for
// ever), with no instruction limit of their own.
RunOptions witnessoptions(const ExploredOutcome& o);

// Explores every schedule of the object file, which vornsim must accept (the failure is its
// refusal). progress, when given, is told the states explored now and then.
Result<Exploration> explore(std::string_view object, const ExploreOptions& options,
                            const std::function<void(std::uint64_t)>& progress = {});

}  // namespace toolchain
