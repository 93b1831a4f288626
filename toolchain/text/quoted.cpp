#include "text/quoted.hpp"

#include <cstdio>

namespace toolchain {

std::string quoted(std::string_view bytes) {
  std::string q = "\"";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      q += "\\n";
    } else if (ch == '\t') {
      q += "\\t";
    } else if (ch == '\\' || ch == '"') {
      q += '\\';
      q += ch;
    } else if (b < 32 || b > 126) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03u", b);
      q += esc;
    } else {
      q += ch;
    }
  }
  return q + "\"";
}

}  // namespace toolchain
