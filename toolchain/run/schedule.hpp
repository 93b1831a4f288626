// The order in which the two cores take their turns. The machine itself knows one order,
// strict alternation; a random schedule lets a teacher show that a program with a data race
// gives other results under other interleavings, and replay any of them by its seed; a replay
// schedule names the core of every step at which both cores are active, so that one
// interleaving found by an exploration of them all can be run again and shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace toolchain {

// SplitMix64, exactly: one output per draw, the state starting as the seed. Defined here and
// not by a library's distribution, so that the command line and the web page agree on
// every seed on every machine.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

enum class Schedule {
  alternate,  // vornsim's passes: core 0, then core 1, each while active
  random,     // while both cores are active, a draw's lowest bit picks the one that runs
  replay,     // while both cores are active, the next core of a list; then they alternate
};

// A run of steps of one core in a replay schedule: "CORE:COUNT".
struct Turn {
  int core = 0;
  std::uint64_t count = 1;  // at least 1
  bool operator==(const Turn&) const = default;
};
using Replay = std::vector<Turn>;

// A schedule as a text names it: "alternate", "random" or "replay:0:12,1:3,0:40".
struct ScheduleText {
  Schedule schedule = Schedule::alternate;
  Replay replay;  // the list of a replay schedule
};

// Reads the text of a schedule, the one reader of it for the command line, the grader and
// the page; the failure says what the text must be.
Result<ScheduleText> scheduleof(std::string_view text);

// The schedule a bare name stands for ("alternate" or "random"; a replay needs its list).
std::optional<Schedule> schedulenamed(std::string_view name);
std::string_view schedulename(Schedule s);

// The list as a replay schedule's text takes it: "0:12,1:3,0:40" ("" for none).
std::string replaytext(const Replay& r);
// The whole text of a schedule: "alternate", "random" or "replay:" and its list.
std::string scheduletext(Schedule s, const Replay& r);

// Adds one step of a core to the end of a list, joining it to the last turn when that is the
// same core's.
void addturn(Replay& r, int core);

}  // namespace toolchain
