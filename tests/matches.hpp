// Every match of a pattern (RE2's syntax) in a text, each as its whole match and groups, for
// the tests that read what a program printed.
#pragma once

#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::vector<std::string>> matches(std::string_view text, const std::string& pattern) {
  const RE2 re(pattern);
  const int n = re.NumberOfCapturingGroups() + 1;
  std::vector<re2::StringPiece> groups(static_cast<std::size_t>(n));
  std::vector<std::vector<std::string>> all;
  for (std::size_t at = 0; at <= text.size() && re.Match(text, at, text.size(), RE2::UNANCHORED, groups.data(), n);) {
    std::vector<std::string>& m = all.emplace_back();
    for (const re2::StringPiece& g : groups) m.emplace_back(g.data() != nullptr ? std::string(g) : std::string());
    const std::size_t end = static_cast<std::size_t>(groups[0].data() - text.data()) + groups[0].size();
    at = groups[0].empty() ? end + 1 : end;  // an empty match moves on by one
  }
  return all;
}
