// The results.json of the autograder platform for one submission: its score, and each test
// with its name, score, max_score, status, output and visibility.
#include <fstream>
#include <nlohmann/json.hpp>

#include "escape.hpp"
#include "report.hpp"

namespace grader {

namespace {

// What a student reads under a test: why it failed, then what the program printed.
std::string testoutput(const TestResult& t) {
  std::string text = t.message;
  if (!t.ending.empty()) text += (text.empty() ? "" : "\n") + t.ending;
  if (!t.output.empty()) text += (text.empty() ? "" : "\n\n") + std::string("The program printed:\n") + t.output;
  if (t.truncated) text += "\n(output cut at 1 MB)";
  return text;
}

}  // namespace

bool writegradescope(const Report& r, const std::string& path) {
  const SubmissionResult& s = r.submissions.front();
  nlohmann::json tests = nlohmann::json::array();
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    const Test& t = r.assignment.tests[k];
    tests.push_back({{"name", t.name},
                     {"score", s.tests[k].score},
                     {"max_score", t.points},
                     {"status", s.tests[k].passed ? "passed" : "failed"},
                     {"output", bytechars(testoutput(s.tests[k]))},
                     {"visibility", visibilityname(t.visibility)}});
  }
  nlohmann::json doc = {{"score", s.score}, {"tests", tests}};
  if (!s.error.empty()) doc["output"] = bytechars(s.error);
  std::ofstream out(path, std::ios::binary);
  out << doc.dump(2) << '\n';
  out.close();
  return !out.fail();
}

}  // namespace grader
