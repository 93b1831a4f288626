#include "check.hpp"

#include "grade.hpp"
#include "text/lines.hpp"
#include "stub.hpp"

namespace grader {

CheckReport checktests(const Assignment& a, const std::string& reference, const Guards& guards) {
  CheckReport report;
  const std::string file = submissionfile(a, reference);
  const toolchain::Result<std::string> text = submissiontext(a, reference);
  if (!text) {
    report.findings.push_back("cannot read the reference: " + text.error());
    return report;
  }
  const auto stub = stubsource(*text);
  if (!stub) {
    report.findings.push_back("the reference " + file + " does not compile");
    return report;
  }
  // The reference's results, then the stub's, graded from memory: no file is written.
  const std::string stubname = "the stubbed reference";
  const std::vector<SubmissionResult> graded = gradeeach(
      a, {reference, stubname}, 2, guards,
      [&](std::size_t k) { return k == 0 ? gradetext(a, reference, file, *text) : gradetext(a, stubname, file, *stub); },
      [](std::size_t) {});
  for (std::size_t k = 0; k < a.tests.size(); ++k) {
    const TestResult& ref = graded[0].tests[k];
    if (ref.cause == Cause::missing) {
      report.findings.push_back("test '" + a.tests[k].name + "' calls '" + ref.missing +
                                "', which the reference does not define: a typo in the test?");
    } else if (!ref.passed) {
      report.findings.push_back("test '" + a.tests[k].name +
                                "' fails on the reference: " + std::string(toolchain::firstline(ref.message)));
    }
    if (graded[1].tests[k].passed) {
      report.findings.push_back("test '" + a.tests[k].name +
                                "' passes on the stubbed reference (every body 'return 0'): it checks nothing");
    }
  }
  return report;
}

}  // namespace grader
