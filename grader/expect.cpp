/*
 * Decides whether an output meets a test, and puts the reason in words when it does not. mismatch
 * picks the comparison by the test's match mode; an empty string means success throughout, so
 * callers can join reasons without a separate flag. The exact and trimmed modes share
 * firstdifference, which names the first line that differs.
 */
#include "expect.hpp"

#include <re2/re2.h>
#include <algorithm>
#include <vector>

namespace grader {

namespace {

// A line for a message: at most 60 characters, what the line shows.
std::string shown(std::string_view line) {
  // The limit counts bytes, and the dots are added after the cut.
  std::string s(line.substr(0, 60));
  if (line.size() > 60) s += "...";
  return "\"" + s + "\"";
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    // With no line end left, nl is npos and substr takes the rest. A final line end adds no empty
    // line: "a\n" and "a" both give one line.
    out.push_back(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
  }
  return out;
}

// The first line where two texts part, for the message of a failed comparison.
std::string firstdifference(std::string_view expected, std::string_view got) {
  // The texts are known to differ here. For "a\n" against "a" the line lists are equal, so the
  // loop finds nothing and the sizes decide the message.
  const auto e = lines(expected);
  const auto g = lines(got);
  for (std::size_t k = 0; k < std::max(e.size(), g.size()); ++k) {
    if (k >= g.size())
      return "line " + std::to_string(k + 1) + ": expected " + shown(e[k]) + ", the output ends before it";
    if (k >= e.size()) return "line " + std::to_string(k + 1) + ": " + shown(g[k]) + " after the expected output";
    if (e[k] != g[k]) return "line " + std::to_string(k + 1) + ": expected " + shown(e[k]) + ", got " + shown(g[k]);
  }
  // The lines agree: one text ends with a line end and the other does not.
  return expected.size() > got.size() ? "the output lacks the last line end" : "the output has a line end too many";
}

}  // namespace

std::string trimmed(std::string_view text) {
  std::string out;
  for (std::string_view line : lines(text)) {
    const std::size_t end = line.find_last_not_of(" \t\r");
    // A line of blanks alone gives npos and is kept as an empty line, so empty lines between
    // others still count. "a \n\nb\n\n" becomes "a\n\nb".
    out.append(line.substr(0, end == std::string_view::npos ? 0 : end + 1));
    out += '\n';
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string mismatch(const Test& t, std::string_view output) {
  switch (t.match) {
    case Match::none: return "";
    case Match::exact: return output == t.expected ? "" : "the output differs: " + firstdifference(t.expected, output);
    case Match::trimmed: {
      const std::string e = trimmed(t.expected);
      const std::string g = trimmed(output);
      return e == g ? "" : "the output differs: " + firstdifference(e, g);
    }
    case Match::contains:
      return output.find(t.expected) != std::string_view::npos ? ""
                                                               : "the output does not contain " + shown(t.expected);
    case Match::regex: {
      // Quiet keeps RE2 from logging a bad pattern, and a pattern it refuses matches nothing.
      // FullMatch has to cover the whole output, its last line end included.
      const RE2 re(t.expected, RE2::Quiet);
      return RE2::FullMatch(re2::StringPiece(output.data(), output.size()), re)
                 ? ""
                 : "the output does not match the pattern " + shown(t.expected);
    }
  }
  return "";
}

std::string regexerror(const std::string& pattern) {
  const RE2 re(pattern, RE2::Quiet);
  return re.ok() ? "" : re.error();
}

}  // namespace grader
