#include "store.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "text/bytechars.hpp"

namespace grader {

namespace {

using nlohmann::json;

// A store that cannot be read: what is wrong with it.
struct Unreadable {
  std::string why;
};

const json& field(const json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) throw Unreadable{"it has no \"" + std::string(key) + "\""};
  return j.at(key);
}

// Bytes written as characters U+0000 to U+00FF.
std::string bytesof(const json& j, const char* key) {
  const json& v = field(j, key);
  if (!v.is_string()) throw Unreadable{"\"" + std::string(key) + "\" is no string"};
  std::optional<std::string> bytes = toolchain::charbytes(v.get<std::string>());
  if (!bytes) throw Unreadable{"\"" + std::string(key) + "\" holds a character above U+00FF"};
  return std::move(*bytes);
}

// Points written as a JSON number.
Points pointsof(const json& j, const char* key) {
  const json& v = field(j, key);
  const std::optional<Points> p = v.is_number() ? pointsfrom(v.get<double>()) : std::nullopt;
  if (!p) throw Unreadable{"\"" + std::string(key) + "\" is no number of points"};
  return *p;
}

// A value of the kind the report writes there.
template <typename T>
T valueof(const json& j, const char* key) {
  try {
    return field(j, key).get<T>();
  } catch (const json::exception&) {
    throw Unreadable{"\"" + std::string(key) + "\" is of the wrong kind"};
  }
}

// One test's result as the JSON report writes it.
TestResult testof(const json& j) {
  TestResult t;
  t.passed = valueof<bool>(j, "passed");
  t.score = pointsof(j, "score");
  const std::optional<Cause> cause = causenamed(valueof<std::string>(j, "cause"));
  if (!cause) throw Unreadable{"a test's \"cause\" is none the grader gives"};
  t.cause = *cause;
  t.message = bytesof(j, "message");
  t.ending = bytesof(j, "ending");
  t.instructions = valueof<std::array<std::int64_t, 2>>(j, "core_instructions");
  for (const json& w : field(j, "warnings")) {
    if (!w.is_string()) throw Unreadable{"a warning is no string"};
    const std::optional<std::string> bytes = toolchain::charbytes(w.get<std::string>());
    if (!bytes) throw Unreadable{"a warning holds a character above U+00FF"};
    t.warnings.push_back(*bytes);
  }
  for (const json& f : field(j, "findings")) {
    if (!f.is_string()) throw Unreadable{"a finding is no string"};
    const std::optional<std::string> bytes = toolchain::charbytes(f.get<std::string>());
    if (!bytes) throw Unreadable{"a finding holds a character above U+00FF"};
    t.findings.push_back(*bytes);
  }
  t.missing = bytesof(j, "missing");
  t.seconds = valueof<double>(j, "seconds");
  t.output = bytesof(j, "output");
  t.truncated = valueof<bool>(j, "output_truncated");
  return t;
}

// The store's tests against the assignment's: the same names and points in the same order.
void sametests(const Assignment& a, const json& doc) {
  if (valueof<std::string>(field(doc, "assignment"), "file") != a.file) {
    throw Unreadable{"it grades another file than " + a.file};
  }
  const json& tests = field(doc, "tests");
  if (!tests.is_array() || tests.size() != a.tests.size()) {
    throw Unreadable{"its tests are not the test file's: it has " +
                     std::to_string(tests.is_array() ? tests.size() : 0) + ", the test file " +
                     std::to_string(a.tests.size())};
  }
  for (std::size_t k = 0; k < a.tests.size(); ++k) {
    const std::string name = valueof<std::string>(tests[k], "name");
    if (name != a.tests[k].name || pointsof(tests[k], "points") != a.tests[k].points) {
      throw Unreadable{"its test " + std::to_string(k + 1) + " is '" + name + "' of " +
                       pointstext(pointsof(tests[k], "points")) + " points, the test file's '" + a.tests[k].name +
                       "' of " + pointstext(a.tests[k].points)};
    }
  }
}

}  // namespace

toolchain::Result<std::vector<SubmissionResult>> readstore(const Assignment& a, std::string_view text) {
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return toolchain::Failure{"it is no JSON"};
  std::vector<SubmissionResult> kept;
  try {
    sametests(a, doc);
    for (const json& s : field(doc, "submissions")) {
      SubmissionResult r;
      r.path = bytesof(s, "submission");
      r.error = bytesof(s, "error");
      const json& tests = field(s, "tests");
      if (!tests.is_array() || tests.size() != a.tests.size()) {
        throw Unreadable{"the submission " + r.path + " has another count of tests"};
      }
      for (const json& t : tests) r.tests.push_back(testof(t));
      r.total();
      kept.push_back(std::move(r));
    }
  } catch (const Unreadable& u) {
    return toolchain::Failure{u.why};
  }
  return kept;
}

std::vector<SubmissionResult> merged(std::vector<SubmissionResult> kept, const std::vector<SubmissionResult>& now) {
  for (const SubmissionResult& s : now) {
    const auto same =
        std::find_if(kept.begin(), kept.end(), [&](const SubmissionResult& k) { return k.path == s.path; });
    if (same != kept.end()) {
      *same = s;
    } else {
      kept.push_back(s);
    }
  }
  return kept;
}

}  // namespace grader
