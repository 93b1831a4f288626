// Bytes a program printed, for JSON: each byte becomes the character of its number (U+0000
// to U+00FF), written as UTF-8, so that every byte survives and no text is invalid UTF-8. The
// trace, the grader's reports and the studio all carry a program's bytes this way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolchain {

std::string bytechars(std::string_view bytes);

// The bytes back from such a text; nothing when it holds a character above U+00FF.
std::optional<std::string> charbytes(std::string_view chars);

}  // namespace toolchain
