// JUnit XML: a test suite per submission, a test case per test. A test that could not judge
// the program (it did not build, its run broke off) is an error, one whose program ran and
// lost points (a wrong output, a warning's cost among them) a failure, each with its cause as
// its type and its reasons as its text; what the program printed is its system-out.
#include <cstdio>

#include "escape.hpp"
#include "text/lines.hpp"
#include "report.hpp"

namespace grader {

namespace {

// A time in seconds, to the millisecond.
std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

// A test that kept every point passes.
bool kept(const Test& test, const TestResult& t) { return t.passed && t.score == test.points; }

struct Tally {
  std::size_t errors = 0, failures = 0;
};

// A submission's errors and failures.
Tally tally(const Report& r, const SubmissionResult& s) {
  Tally n;
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    if (kept(r.assignment.tests[k], s.tests[k])) continue;
    (iserror(s.tests[k].cause) ? n.errors : n.failures)++;
  }
  return n;
}

// One test case: its error or failure, and its system-out.
std::string testcase(const Report& r, const std::string& suite, std::size_t k, const TestResult& t) {
  const Test& test = r.assignment.tests[k];
  std::string out = "    <testcase name=\"" + xmltext(test.name) + "\" classname=\"" + suite + "\" time=\"" +
                    seconds(t.seconds) + "\">\n";
  const std::string why = lostpoints(r.assignment, test, t);
  if (!kept(test, t)) {
    const std::string element = iserror(t.cause) ? "error" : "failure";
    out += "      <" + element + " type=\"" + std::string(causename(t.cause)) + "\" message=\"" +
           xmlbytes(toolchain::firstline(why)) + "\">" + xmlbytes(why) + "</" + element + ">\n";
  }
  std::string printed;
  if (t.cause == Cause::warning) printed = why + "\n";
  if (const std::string found = findingstext(t); !found.empty()) printed += found + "\n";
  if (!t.output.empty()) printed += (printed.empty() ? "" : "\nThe program printed:\n") + t.output;
  if (!printed.empty()) out += "      <system-out>" + xmlbytes(printed) + "</system-out>\n";
  return out + "    </testcase>\n";
}

}  // namespace

std::string junittext(const Report& r) {
  Tally all;
  double time = 0;
  for (const SubmissionResult& s : r.submissions) {
    const Tally n = tally(r, s);
    all.errors += n.errors;
    all.failures += n.failures;
    time += s.seconds();
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"vorn grade " +
                    xmltext(r.assignment.file) + "\" tests=\"" +
                    std::to_string(r.submissions.size() * r.assignment.tests.size()) + "\" failures=\"" +
                    std::to_string(all.failures) + "\" errors=\"" + std::to_string(all.errors) + "\" time=\"" +
                    seconds(time) + "\">\n";
  for (std::size_t i = 0; i < r.submissions.size(); ++i) {
    const SubmissionResult& s = r.submissions[i];
    const std::string suite = xmlbytes(s.path);
    const Tally n = tally(r, s);
    out += "  <testsuite name=\"" + suite + "\" id=\"" + std::to_string(i) + "\" package=\"" +
           xmltext(r.assignment.file) + "\" tests=\"" + std::to_string(s.tests.size()) + "\" failures=\"" +
           std::to_string(n.failures) + "\" errors=\"" + std::to_string(n.errors) + "\" skipped=\"0\" time=\"" +
           seconds(s.seconds()) + "\" timestamp=\"" + r.timestamp + "\" hostname=\"" + xmltext(r.hostname) + "\">\n";
    out += "    <properties><property name=\"score\" value=\"" + pointstext(s.score) + "\"/>" +
           "<property name=\"max_score\" value=\"" + pointstext(r.assignment.maxscore()) + "\"/></properties>\n";
    for (std::size_t k = 0; k < s.tests.size(); ++k) out += testcase(r, suite, k, s.tests[k]);
    out += "  </testsuite>\n";
  }
  return out + "</testsuites>\n";
}

}  // namespace grader
