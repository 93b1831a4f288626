#include "text/bytechars.hpp"

namespace toolchain {

std::string bytechars(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> charbytes(std::string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const auto c = static_cast<unsigned char>(chars[k]);
    if (c < 0x80) {
      out += chars[k];
      continue;
    }
    // Only U+0080 to U+00FF, two bytes each: C2 or C3, then a continuation byte.
    if ((c != 0xC2 && c != 0xC3) || k + 1 >= chars.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(chars[++k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    out += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
  }
  return out;
}

}  // namespace toolchain
