// The results.json of the autograder platform for one submission: its score and time, the
// build's diagnostic once at the top when the submission does not build (else a short
// summary), and each test with its name, score, max_score, status, output (why it lost
// points, then what the program printed), visibility and execution_time.
#include <nlohmann/json.hpp>

#include "escape.hpp"
#include "jsonpoints.hpp"
#include "report.hpp"

namespace grader {

namespace {

// What a student reads under a test: why it lost points, then what the program printed.
std::string testoutput(const Report& r, std::size_t k, const TestResult& t, bool built) {
  if (!built) return "not run: the submission does not build (see the top)";
  std::string text = lostpoints(r.assignment, r.assignment.tests[k], t);
  // How the run ended, unless the reasons say it already.
  if (!t.ending.empty() && text.find(t.ending) == std::string::npos) text += (text.empty() ? "" : "\n") + t.ending;
  if (const std::string found = findingstext(t); !found.empty()) text += (text.empty() ? "" : "\n") + found;
  if (!t.output.empty()) text += (text.empty() ? "" : "\n\n") + std::string("The program printed:\n") + t.output;
  if (t.truncated) text += "\n(output cut at 1 MB)";
  return text;
}

// The submission's line at the top: its score and how many tests kept their points.
std::string overview(const Report& r, const SubmissionResult& s) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    if (s.tests[k].passed && s.tests[k].score == r.assignment.tests[k].points) ++kept;
  }
  return pointstext(s.score) + " of " + pointstext(r.assignment.maxscore()) + " points; " + std::to_string(kept) +
         " of " + std::to_string(s.tests.size()) + " tests kept every point";
}

}  // namespace

std::string gradescopetext(const Report& r) {
  const SubmissionResult& s = r.submissions.front();
  const std::string unbuilt = s.builderror();
  nlohmann::json tests = nlohmann::json::array();
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    const Test& t = r.assignment.tests[k];
    const TestResult& result = s.tests[k];
    tests.push_back({{"name", t.name},
                     {"score", pointsjson(result.score)},
                     {"max_score", pointsjson(t.points)},
                     {"status", result.passed ? "passed" : "failed"},
                     {"output", bytechars(testoutput(r, k, result, unbuilt.empty()))},
                     {"visibility", visibilityname(t.visibility)},
                     {"execution_time", result.seconds}});
  }
  const nlohmann::json doc = {
      {"score", pointsjson(s.score)},
      {"execution_time", s.seconds()},
      {"output", bytechars(unbuilt.empty() ? overview(r, s) : unbuilt)},
      // The autograder's log is the grader's summary, which names every test, the hidden ones too.
      {"stdout_visibility", "hidden"},
      {"tests", tests},
  };
  return doc.dump(2) + "\n";
}

}  // namespace grader
