// JUnit XML: a test suite per submission, a test case per test; a failed test's reasons in
// its failure, what the program printed in its system-out.
#include <fstream>

#include "escape.hpp"
#include "build/program.hpp"
#include "text/lines.hpp"
#include "report.hpp"

namespace grader {

namespace {

std::size_t failures(const SubmissionResult& s) {
  std::size_t n = 0;
  for (const TestResult& t : s.tests) {
    if (!t.passed) ++n;
  }
  return n;
}

}  // namespace

bool writejunit(const Report& r, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::size_t all = 0;
  for (const SubmissionResult& s : r.submissions) all += failures(s);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"vorn grade " << xmltext(r.assignment.file) << "\" tests=\""
      << r.submissions.size() * r.assignment.tests.size() << "\" failures=\"" << all << "\">\n";
  for (const SubmissionResult& s : r.submissions) {
    const std::string suite = xmlbytes(s.path);
    out << "  <testsuite name=\"" << suite << "\" tests=\"" << s.tests.size() << "\" failures=\"" << failures(s)
        << "\">\n";
    out << "    <properties><property name=\"score\" value=\"" << pointstext(s.score) << "\"/>"
        << "<property name=\"max_score\" value=\"" << pointstext(r.assignment.maxscore()) << "\"/></properties>\n";
    for (std::size_t k = 0; k < s.tests.size(); ++k) {
      const TestResult& t = s.tests[k];
      out << "    <testcase name=\"" << xmltext(r.assignment.tests[k].name) << "\" classname=\"" << suite << "\">\n";
      if (!t.passed) {
        out << "      <failure message=\"" << xmlbytes(toolchain::firstline(t.message)) << "\">" << xmlbytes(t.message)
            << "</failure>\n";
      }
      if (!t.output.empty()) out << "      <system-out>" << xmlbytes(t.output) << "</system-out>\n";
      out << "    </testcase>\n";
    }
    out << "  </testsuite>\n";
  }
  out << "</testsuites>\n";
  out.close();
  return !out.fail();
}

}  // namespace grader
