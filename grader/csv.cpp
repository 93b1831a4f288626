// The gradebook: a row per submission, a column per test in the test file's order.
#include "escape.hpp"
#include "report.hpp"
#include "text/joined.hpp"

namespace grader {

using toolchain::joined;

std::string csvtext(const Report& r) {
  std::string out = "submission";
  for (const Test& t : r.assignment.tests) out += joined(",", csvcell(t.name));
  out += ",total\n";
  for (const SubmissionResult& s : r.submissions) {
    out += csvcell(bytechars(s.path));
    for (const TestResult& t : s.tests) out += joined(",", pointstext(t.score));
    out += joined(",", pointstext(s.score), "\n");
  }
  return out;
}

}  // namespace grader
