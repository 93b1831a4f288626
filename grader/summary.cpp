// The summary on standard output: the gradebook as a table, each test's pass rate, and for a
// single submission why each failed test failed.
#include <algorithm>
#include <iomanip>
#include <sstream>

#include "escape.hpp"
#include "report.hpp"

namespace grader {

namespace {

// The lines of a message, each indented under its test.
void indented(std::ostream& out, const std::string& text) {
  // An empty text gives no line at all, so a failed test without a message shows just its heading.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out << "  " << line << "\n";
}

}  // namespace

std::string summary(const Report& r) {
  std::ostringstream out;
  const std::string top = pointstext(r.assignment.maxscore());
  // The heading's own length is the least width, so the columns also hold when every path is
  // shorter. Paths are measured after terminalbytes, in the form in which they are printed.
  std::size_t width = std::string("submission").size();
  for (const SubmissionResult& s : r.submissions) width = std::max(width, terminalbytes(s.path).size());
  const int w = static_cast<int>(width);
  out << std::left << std::setw(w) << "submission"
      << "  " << std::right << std::setw(9) << "score"
      << "  tests (+ passed, - failed)\n";
  for (const SubmissionResult& s : r.submissions) {
    std::string marks;
    for (const TestResult& t : s.tests) marks += t.passed ? '+' : '-';
    // setw pads only the next item written, so score and top are joined into one string first:
    // "7.5/10" gets three spaces before it.
    out << std::left << std::setw(w) << terminalbytes(s.path) << "  " << std::right << std::setw(9)
        << (pointstext(s.score) + "/" + top) << "  " << marks << "\n";
  }
  std::size_t namewidth = std::string("test").size();
  for (const Test& t : r.assignment.tests) namewidth = std::max(namewidth, t.name.size());
  const int nw = static_cast<int>(namewidth);
  out << "\n"
      << std::left << std::setw(nw) << "test"
      << "  points  passed\n";
  for (std::size_t k = 0; k < r.assignment.tests.size(); ++k) {
    const Test& t = r.assignment.tests[k];
    out << std::left << std::setw(nw) << t.name << "  " << std::right << std::setw(6) << pointstext(t.points) << "  "
        << r.passes(k) << " of " << r.submissions.size() << "\n";
  }
  // The reasons follow only for a single submission; for none or several the two tables are the
  // whole summary.
  if (r.submissions.size() != 1) return out.str();
  const SubmissionResult& s = r.submissions.front();
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    const TestResult& t = s.tests[k];
    const Test& test = r.assignment.tests[k];
    // A test that passed with all its points needs no explanation. One worth 2 points that passed
    // with 1.5 is still listed, as "passed with a warning".
    if (t.passed && t.score == test.points) continue;
    out << "\n"
        << (t.passed ? "passed with a warning: " : "failed: ") << test.name << " (" << pointstext(t.score) << " of "
        << pointstext(test.points) << ")\n";
    // The reason for a lowered score is made here from the number of warnings, because a passed
    // test has an empty message.
    indented(out, t.passed ? "the program has " + std::to_string(t.warnings) + " warning(s) of the checks"
                           : terminalbytes(t.message));
  }
  return out.str();
}

}  // namespace grader
