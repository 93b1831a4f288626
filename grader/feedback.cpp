// Feedback for one student, in Markdown a teacher can paste or send: the score, each visible
// test with what it expected and what came, hidden tests with their points alone, every
// deduction with its reason and line, and the diagnostic of a build that failed. What the
// program printed stands in code blocks, shown as vorn's diagnostics show text.
#include <algorithm>
#include <map>

#include "diagnose/diagnostics.hpp"
#include "report.hpp"
#include "text/joined.hpp"

namespace grader {

namespace {

using toolchain::joined;
using toolchain::shown;

// The lines shown in a block at most: a long output is cut after them.
constexpr std::size_t blockLines = 40;

// A fenced code block of a text's lines, shown; the fence longer than any run of backticks
// in it, so that nothing in the text closes it.
std::string block(std::string_view text) {
  std::string body;
  std::size_t lines = 0;
  while (!text.empty() && lines < blockLines) {
    const std::size_t end = text.find('\n');
    body += shown(text.substr(0, end)) + "\n";
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lines;
  }
  if (!text.empty()) body += "...\n";
  std::size_t longest = 0;
  for (std::size_t k = 0, run = 0; k < body.size(); ++k) {
    run = body[k] == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  return fence + "\n" + body + fence + "\n";
}

// Text from a file on one line of Markdown: shown, with the characters Markdown reads as
// markup behind a backslash.
std::string markdown(std::string_view text) {
  std::string out;
  for (const char c : shown(text)) {
    if (std::string_view("\\`*_[]<>#|!").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// What a test expected, in words, before the text itself.
std::string expectation(const Test& t) {
  switch (t.match) {
    case Match::none: return "";
    case Match::exact: return "Expected output:\n\n" + block(t.expected);
    case Match::trimmed: return "Expected output (blanks at the ends of lines aside):\n\n" + block(t.expected);
    case Match::contains: return "Expected the output to contain:\n\n" + block(t.expected);
    case Match::regex: return "Expected the output to match the pattern:\n\n" + block(t.expected);
  }
  return "";
}

std::string points(Points p) { return pointstext(p) + (p == pointsPerUnit ? " point" : " points"); }

// One test's part of the feedback.
std::string testpart(const Report& r, const Test& test, const TestResult& t, bool built) {
  if (test.visibility == Visibility::hidden)
    return "### " + markdown(test.name) + "\n\nA hidden test, worth " + points(test.points) + ".\n";
  std::string out = "### " + markdown(test.name) + ": " + pointstext(t.score) + " of " + points(test.points) + "\n\n";
  if (!built) return out + "Not run.\n";
  const std::string found = findingstext(t);
  if (t.passed && t.score == test.points) return joined(out, "Passed.\n", found.empty() ? "" : joined("\n", block(found)));
  out += block(lostpoints(r.assignment, test, t));
  if (!found.empty()) out += joined("\n", block(found));
  if (!t.passed && t.cause == Cause::output) {
    out += joined("\n", expectation(test), "\nWhat came:\n\n", block(t.output));
    if (t.truncated) out += "\n(the output was cut at 1 MB)\n";
  }
  return out;
}

}  // namespace

std::string feedbacktext(const Report& r, std::size_t k) {
  const SubmissionResult& s = r.submissions[k];
  const std::string unbuilt = s.builderror();
  std::string out = "# " + markdown(r.assignment.file) + ": " + markdown(s.path) +
                    "\n\n**Score: " + pointstext(s.score) + " of " + pointstext(r.assignment.maxscore()) + "**\n\n";
  if (!unbuilt.empty()) {
    out += joined(s.error.empty() ? "The program does not build:" : "The submission could not be graded:", "\n\n",
                  block(unbuilt), "\n");
  }
  out += "## Tests\n";
  for (std::size_t i = 0; i < s.tests.size(); ++i) {
    out += joined("\n", testpart(r, r.assignment.tests[i], s.tests[i], unbuilt.empty()));
  }
  return out;
}

std::vector<std::string> feedbacknames(const std::vector<std::string>& paths) {
  // A name of the file system holds at most 255 bytes: room for a suffix and ".md".
  constexpr std::size_t longest = 200;
  std::vector<std::string> names;
  std::map<std::string, int> taken;
  for (const std::string& path : paths) {
    std::string base;
    for (const char c : path.substr(0, longest)) {
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
      base += keep ? c : '-';
    }
    std::string name = base + ".md";
    for (int n = 2; taken.count(name) != 0; ++n) name = base + "-" + std::to_string(n) + ".md";
    taken[name] = 1;
    names.push_back(name);
  }
  return names;
}

}  // namespace grader
