// Numbers as vorn reads them from a command line and the studio from the page: decimal
// digits and nothing else, a leading zero being decimal too (010 is ten), so that every
// option reads a number the same way. A hexadecimal number, a sign, a blank or a value out
// of range is refused with words that say why.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "result.hpp"

namespace toolchain {

inline constexpr std::uint64_t largestSeed = UINT64_MAX;

// A decimal number from least to most.
Result<std::uint64_t> parsedecimal(std::string_view text, std::uint64_t least, std::uint64_t most);

// A seed of the random schedule: 0 to 2^64-1.
Result<std::uint64_t> parseseed(std::string_view text);

// "FIRST-LAST": two decimal numbers from 0 to most, FIRST not above LAST.
Result<std::pair<std::uint64_t, std::uint64_t>> parserange(std::string_view text, std::uint64_t most);

}  // namespace toolchain
