// The JSON report: the assignment, its tests, and every submission's results in full.
#include <fstream>
#include <nlohmann/json.hpp>

#include "escape.hpp"
#include "report.hpp"

namespace grader {

namespace {

// A braced list of pairs that each begin with a string becomes a JSON object. The message, ending
// and output go through bytechars because dump() throws on a string that is not valid UTF-8; the
// test's name comes from the TOML file and goes in as it is.
nlohmann::json testjson(const Test& t, const TestResult& r) {
  return {
      {"name", t.name},
      {"passed", r.passed},
      {"score", r.score},
      {"max_score", t.points},
      {"visibility", visibilityname(t.visibility)},
      {"message", bytechars(r.message)},
      {"ending", bytechars(r.ending)},
      {"instructions", r.instructions},
      {"warnings", r.warnings},
      {"output", bytechars(r.output)},
      {"output_truncated", r.truncated},
  };
}

}  // namespace

bool writejson(const Report& r, const std::string& path) {
  // Made an array from the start, since a json value left empty would be written as null and not
  // as [].
  nlohmann::json tests = nlohmann::json::array();
  for (std::size_t k = 0; k < r.assignment.tests.size(); ++k) {
    const Test& t = r.assignment.tests[k];
    tests.push_back({{"name", t.name},
                     {"points", t.points},
                     {"visibility", visibilityname(t.visibility)},
                     {"passed_by", r.passes(k)}});
  }
  nlohmann::json subs = nlohmann::json::array();
  for (const SubmissionResult& s : r.submissions) {
    nlohmann::json results = nlohmann::json::array();
    // Test and result are paired by position, so both lists must keep the test file's order.
    for (std::size_t k = 0; k < s.tests.size(); ++k) results.push_back(testjson(r.assignment.tests[k], s.tests[k]));
    subs.push_back({{"submission", bytechars(s.path)},
                    {"score", s.score},
                    {"max_score", r.assignment.maxscore()},
                    {"error", bytechars(s.error)},
                    {"tests", results}});
  }
  const nlohmann::json doc = {
      {"assignment",
       {{"file", r.assignment.file}, {"limit", r.assignment.limit}, {"warning_points", r.assignment.warningpoints}}},
      {"max_score", r.assignment.maxscore()},
      {"tests", tests},
      {"submissions", subs},
  };
  std::ofstream out(path, std::ios::binary);
  // The library keeps an object's keys sorted, so they appear in the file by name and not in the
  // order given above.
  out << doc.dump(2) << '\n';
  out.close();
  return !out.fail();
}

}  // namespace grader
