// A text's placeholders filled in: each {key} takes the value its key has, as the tables of
// messages, hints and outcomes write their words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolchain {

// The text with each {key} replaced by value(key); a key value() gives nothing for stands as
// it is written, and so does a brace that no other closes.
template <typename Value>
std::string fillin(std::string_view text, Value value) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t close = text[k] == '{' ? text.find('}', k) : std::string_view::npos;
    if (close != std::string_view::npos) {
      if (const std::optional<std::string> v = value(text.substr(k + 1, close - k - 1))) {
        out += *v;
        k = close + 1;
        continue;
      }
    }
    out += text[k++];
  }
  return out;
}

}  // namespace toolchain
