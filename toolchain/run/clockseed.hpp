// The seed of a random schedule when none is given: taken from the clock, and printed by
// the command that runs it, so that the run can be replayed.
#pragma once

#include <cstdint>

namespace toolchain {

// A seed from the system clock's nanoseconds.
std::uint64_t clockseed();

}  // namespace toolchain
