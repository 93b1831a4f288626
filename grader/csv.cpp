// The gradebook: a row per submission, a column per test in the test file's order.
#include <fstream>

#include "escape.hpp"
#include "report.hpp"

namespace grader {

bool writecsv(const Report& r, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "submission";
  for (const Test& t : r.assignment.tests) out << ',' << csvfield(t.name);
  out << ",total\n";
  for (const SubmissionResult& s : r.submissions) {
    out << csvfield(s.path);
    for (const TestResult& t : s.tests) out << ',' << pointstext(t.score);
    out << ',' << pointstext(s.score) << '\n';
  }
  out.close();
  return !out.fail();
}

}  // namespace grader
