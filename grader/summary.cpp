// The summary on standard output: the gradebook as a table, each test's pass rate, and for a
// single submission why each failed test failed. Every text from a file (paths, test names,
// messages) is shown as vorn's diagnostics show it: a byte that is not printable UTF-8, a
// line end and an escape among them, as \xHH.
#include <algorithm>

#include "diagnose/diagnostics.hpp"
#include "report.hpp"
#include "text/joined.hpp"

namespace grader {

namespace {

using toolchain::joined;
using toolchain::shown;

// The characters of shown text, as a terminal's columns count them.
std::size_t columns(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string left(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, columns(text)), ' ');
}

std::string right(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, columns(text)), ' ') + text;
}

// The lines of a message, each shown and indented under its test.
std::string indented(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out += "  " + shown(text.substr(0, end)) + "\n";
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return out;
}

}  // namespace

std::string summary(const Report& r) {
  const std::string top = pointstext(r.assignment.maxscore());
  std::size_t width = std::string("submission").size();
  std::vector<std::string> paths;
  for (const SubmissionResult& s : r.submissions) {
    paths.push_back(shown(s.path));
    width = std::max(width, columns(paths.back()));
  }
  std::string out = left("submission", width) + "  " + right("score", 9) + "  tests (+ passed, - failed)\n";
  for (std::size_t i = 0; i < r.submissions.size(); ++i) {
    const SubmissionResult& s = r.submissions[i];
    std::string marks;
    for (const TestResult& t : s.tests) marks += t.passed ? '+' : '-';
    out += left(paths[i], width) + "  " + right(pointstext(s.score) + "/" + top, 9) + "  " + marks + "\n";
  }
  std::size_t namewidth = std::string("test").size();
  std::vector<std::string> names;
  for (const Test& t : r.assignment.tests) {
    names.push_back(shown(t.name));
    namewidth = std::max(namewidth, columns(names.back()));
  }
  out += joined("\n", left("test", namewidth), "  points  passed\n");
  for (std::size_t k = 0; k < r.assignment.tests.size(); ++k) {
    out += left(names[k], namewidth) + "  " + right(pointstext(r.assignment.tests[k].points), 6) + "  " +
           std::to_string(r.passes(k)) + " of " + std::to_string(r.submissions.size()) + "\n";
  }
  if (r.submissions.size() != 1) return out;
  const SubmissionResult& s = r.submissions.front();
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    const TestResult& t = s.tests[k];
    const Test& test = r.assignment.tests[k];
    if (t.passed && t.score == test.points) continue;
    out += joined("\n", t.passed ? "passed with a warning: " : "failed: ", names[k], " (", pointstext(t.score), " of ",
                  pointstext(test.points), ")\n");
    out += indented(lostpoints(r.assignment, test, t));
  }
  return out;
}

}  // namespace grader
