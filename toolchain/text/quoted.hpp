// Bytes a program printed, shown on one line between quotes: the escapes of the language's
// strings (\n, \t, \\, \") and \ddd, three decimal digits, for every other byte outside the
// printable ASCII characters, so that nothing printed moves a terminal's cursor.
#pragma once

#include <string>
#include <string_view>

namespace toolchain {

std::string quoted(std::string_view bytes);

}  // namespace toolchain
