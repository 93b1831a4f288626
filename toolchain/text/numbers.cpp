#include "text/numbers.hpp"

#include <optional>
#include <string>

#include "text/joined.hpp"

namespace toolchain {

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// The value of hexadecimal digits, or nothing when they are none or too many.
std::optional<std::uint64_t> hexvalue(std::string_view digits) {
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : digits) {
    const char l = static_cast<char>(c | 0x20);
    const int d = isdigit(c) ? c - '0' : l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  return v;
}

// Why the text is not a decimal number: what it looks like instead.
std::string notdecimal(std::string_view text) {
  if (text.empty()) return "no number given: give a decimal number";
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::optional<std::uint64_t> v = hexvalue(text.substr(2));
    return joined(text, " is hexadecimal: numbers are written in decimal",
                  v ? joined(" (", std::to_string(*v), " for ", text, ")") : std::string());
  }
  return joined("'", text, "' is not a decimal number");
}

}  // namespace

Result<std::uint64_t> parsedecimal(std::string_view text, std::uint64_t least, std::uint64_t most) {
  const std::string range = joined(" is not a number from ", std::to_string(least), " to ", std::to_string(most));
  if (text.size() > 1 && text[0] == '-' && isdigit(text[1])) return Failure{joined(text, range)};
  std::uint64_t v = 0;
  bool over = false;
  for (const char c : text) {
    if (!isdigit(c)) return Failure{notdecimal(text)};
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) over = true;
    if (!over) v = v * 10 + d;
  }
  if (text.empty()) return Failure{notdecimal(text)};
  if (over || v < least || v > most) return Failure{joined(text, range)};
  return v;
}

Result<std::uint64_t> parseseed(std::string_view text) { return parsedecimal(text, 0, largestSeed); }

Result<std::pair<std::uint64_t, std::uint64_t>> parserange(std::string_view text, std::uint64_t most) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return Failure{joined("'", text, "' is not two numbers joined by '-'")};
  const Result<std::uint64_t> first = parsedecimal(text.substr(0, dash), 0, most);
  if (!first) return Failure{first.error()};
  const Result<std::uint64_t> last = parsedecimal(text.substr(dash + 1), 0, most);
  if (!last) return Failure{last.error()};
  if (*first > *last) return Failure{joined(std::to_string(*first), " comes after ", std::to_string(*last))};
  return std::make_pair(*first, *last);
}

}  // namespace toolchain
