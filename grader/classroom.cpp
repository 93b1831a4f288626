// GitHub Classroom's reading of a runner's result, for one submission: the JSON object its
// reporter takes (version 1, a status, max_score, and each test with its name, status, score,
// max_score, message and execution_time) and the Base64 of it, which is the runner's output.
// "pass" when every point was kept, "fail" when one was lost, "error" when the submission did
// not build; a test that could not judge the program is an "error", one that lost points (to
// a warning too) a "fail". Hidden tests say no more than that they are hidden.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "escape.hpp"
#include "jsonpoints.hpp"
#include "report.hpp"

namespace grader {

namespace {

// The bytes in Base64 (RFC 4648, with padding), as the reporter decodes a runner's result.
std::string base64(std::string_view bytes) {
  static constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    std::uint32_t group = 0;
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - k);
    for (std::size_t i = 0; i < 3; ++i) {
      group = (group << 8) | (i < n ? static_cast<unsigned char>(bytes[k + i]) : 0u);
    }
    for (std::size_t i = 0; i < 4; ++i) out += i <= n ? digits[(group >> (18 - 6 * i)) & 0x3F] : '=';
  }
  return out;
}

// A test's time as the runners give it: seconds and the unit, "0.012s".
std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3fs", s);
  return text;
}

// A test's status for the reporter.
std::string status(const Test& test, const TestResult& t) {
  if (t.passed && t.score == test.points) return "pass";
  return iserror(t.cause) ? "error" : "fail";
}

}  // namespace

std::string classroomjson(const Report& r) {
  const SubmissionResult& s = r.submissions.front();
  nlohmann::ordered_json tests = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    const Test& test = r.assignment.tests[k];
    const TestResult& t = s.tests[k];
    const std::string message =
        test.visibility == Visibility::hidden ? "a hidden test" : lostpoints(r.assignment, test, t);
    tests.push_back({{"name", test.name},
                     {"status", status(test, t)},
                     {"score", pointsjson(t.score)},
                     {"max_score", pointsjson(test.points)},
                     {"message", bytechars(message)},
                     {"execution_time", seconds(t.seconds)}});
  }
  const std::string overall = !s.builderror().empty() ? "error" : r.allpoints() ? "pass" : "fail";
  const nlohmann::ordered_json doc = {
      {"version", 1},
      {"status", overall},
      {"max_score", pointsjson(r.assignment.maxscore())},
      {"tests", tests},
  };
  return doc.dump();
}

std::string classroomtext(const Report& r) { return base64(classroomjson(r)); }

}  // namespace grader
