// The reading of a number option: through the toolchain's one parser of numbers
// (text/numbers.hpp), decimal only, in its range. CLI11 on its own reads 010 as octal and
// 0x10 as hexadecimal, and wraps a negative or too large unsigned number around.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>

namespace vorn {

// A validator that refuses what is no decimal number from least to most, and hands CLI11 the
// number's digits without leading zeros. With shown, the help names the range as CLI11's
// own range check does ("INT in [0 - 1]").
CLI::Validator decimal(std::uint64_t least, std::uint64_t most, bool shown = true);

}  // namespace vorn
