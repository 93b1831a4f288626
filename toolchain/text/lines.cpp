#include "text/lines.hpp"

#include <algorithm>

namespace toolchain {

std::string textline(std::string_view text, int line) {
  std::size_t start = 0;
  for (int k = 1; k < line; ++k) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) return "";
    start = feed + 1;
  }
  if (line < 1 || start > text.size()) return "";
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return std::string(text.substr(start, end - start));
}

std::string_view lastline(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t feed = text.rfind('\n');
  return feed == std::string_view::npos ? text : text.substr(feed + 1);
}

std::string_view firstline(std::string_view text) { return text.substr(0, text.find('\n')); }

int linecount(std::string_view text) {
  const auto feeds = std::count(text.begin(), text.end(), '\n');
  return static_cast<int>(feeds) + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

std::string upper(std::string_view text) {
  std::string u(text);
  for (char& c : u) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return u;
}

std::string lower(std::string_view text) {
  std::string l(text);
  for (char& c : l) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return l;
}

std::size_t tokencolumn(std::string_view line, std::string_view token) {
  if (token.empty()) return 0;
  const std::size_t k = lower(line).find(lower(token));
  return k == std::string::npos ? 0 : k + 1;
}

}  // namespace toolchain
