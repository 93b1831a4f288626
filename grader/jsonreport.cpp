// The JSON report: the assignment, its tests, and every submission's results in full. It is
// also the store that --update reads back (store.cpp), so it holds all of a result.
#include <nlohmann/json.hpp>

#include "escape.hpp"
#include "jsonpoints.hpp"
#include "report.hpp"

namespace grader {

namespace {

nlohmann::json testjson(const Test& t, const TestResult& r) {
  nlohmann::json warnings = nlohmann::json::array();
  for (const std::string& w : r.warnings) warnings.push_back(bytechars(w));
  nlohmann::json findings = nlohmann::json::array();
  for (const std::string& f : r.findings) findings.push_back(bytechars(f));
  return {
      {"name", t.name},
      {"passed", r.passed},
      {"score", pointsjson(r.score)},
      {"max_score", pointsjson(t.points)},
      {"visibility", visibilityname(t.visibility)},
      {"cause", causename(r.cause)},
      {"message", bytechars(r.message)},
      {"ending", bytechars(r.ending)},
      {"instructions", r.allinstructions()},
      {"core_instructions", r.instructions},
      {"warnings", warnings},
      {"findings", findings},
      {"missing", bytechars(r.missing)},
      {"seconds", r.seconds},
      {"output", bytechars(r.output)},
      {"output_truncated", r.truncated},
  };
}

}  // namespace

std::string jsontext(const Report& r) {
  nlohmann::json tests = nlohmann::json::array();
  for (std::size_t k = 0; k < r.assignment.tests.size(); ++k) {
    const Test& t = r.assignment.tests[k];
    tests.push_back({{"name", t.name},
                     {"points", pointsjson(t.points)},
                     {"visibility", visibilityname(t.visibility)},
                     {"passed_by", r.passes(k)}});
  }
  nlohmann::json subs = nlohmann::json::array();
  for (const SubmissionResult& s : r.submissions) {
    nlohmann::json results = nlohmann::json::array();
    for (std::size_t k = 0; k < s.tests.size(); ++k) results.push_back(testjson(r.assignment.tests[k], s.tests[k]));
    subs.push_back({{"submission", bytechars(s.path)},
                    {"score", pointsjson(s.score)},
                    {"max_score", pointsjson(r.assignment.maxscore())},
                    {"error", bytechars(s.error)},
                    {"tests", results}});
  }
  const nlohmann::json doc = {
      {"assignment",
       {{"file", r.assignment.file},
        {"limit", r.assignment.limit},
        {"warning_points", pointsjson(r.assignment.warningpoints)}}},
      {"max_score", pointsjson(r.assignment.maxscore())},
      {"tests", tests},
      {"submissions", subs},
  };
  return doc.dump(2) + "\n";
}

}  // namespace grader
