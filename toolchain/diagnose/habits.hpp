// Habits of other languages that the compiler meets as some other mistake: a for loop reads
// as a call, 'A' as a missing value, 0x10 as a number with a name after it. Where the line at
// fault shows one, the diagnostic's hint speaks of the habit instead of the general rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolchain {

// The hint for a compile error at column (from 1) of the source line, when the line shows a
// habit of another language; nothing otherwise.
std::optional<std::string> habithint(std::string_view line, std::size_t column);

}  // namespace toolchain
