// The pieces joined into one string. A chain of + that starts with a literal trips a false
// alarm of g++ 12 (-Wrestrict), so the front end's messages are built with this.
#pragma once

#include <string>
#include <string_view>

namespace toolchain {

template <typename... Pieces>
std::string joined(const Pieces&... pieces) {
  std::string text;
  ((text += pieces), ...);
  return text;
}

}  // namespace toolchain
