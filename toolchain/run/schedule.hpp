// The order in which the two cores take their turns. The machine itself knows one order,
// strict alternation; a random schedule lets a teacher show that a program with a data race
// gives other results under other interleavings, and replay any of them by its seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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
};

// The schedule a name on the command line or the page stands for.
std::optional<Schedule> schedulenamed(std::string_view name);
std::string_view schedulename(Schedule s);

}  // namespace toolchain
