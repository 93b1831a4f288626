#include "results.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace grader {

namespace {

struct CauseRow {
  Cause cause;
  std::string_view name;
  bool error;
};

// clang-format off
constexpr std::array<CauseRow, 15> causes = {{
    // cause            name          error
    {Cause::none,      "none",       false},
    {Cause::unread,    "unread",     true},
    {Cause::compile,   "compile",    true},
    {Cause::testmain,  "test-main",  true},
    {Cause::missing,   "missing",    true},
    {Cause::assemble,  "assemble",   true},
    {Cause::checks,    "checks",     true},
    {Cause::fault,     "fault",      true},
    {Cause::limit,     "limit",      true},
    {Cause::outcome,   "outcome",    false},
    {Cause::output,    "output",     false},
    {Cause::budget,    "budget",     false},
    {Cause::globals,   "globals",    false},
    {Cause::unexplored, "unexplored", true},
    {Cause::warning,   "warning",    false},
}};
// clang-format on

const CauseRow& rowof(Cause c) {
  for (const CauseRow& r : causes) {
    if (r.cause == c) return r;
  }
  return causes.front();
}

// The causes that mean the submission's own text does not become a program.
bool buildcause(Cause c) { return c == Cause::compile || c == Cause::assemble || c == Cause::checks; }

}  // namespace

std::string pointstext(Points points) {
  const bool negative = points < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(points) : static_cast<std::uint64_t>(points);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / pointsPerUnit);
  std::uint64_t rest = magnitude % pointsPerUnit;
  if (rest == 0) return text;
  std::string digits = std::to_string(rest + pointsPerUnit).substr(1);  // three digits, leading zeros kept
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

std::optional<Points> pointsfrom(double value) {
  if (!std::isfinite(value) || std::abs(value) > 1e12) return std::nullopt;
  const double thousandths = value * pointsPerUnit;
  const double whole = std::round(thousandths);
  // A decimal of three places, read into a double and scaled, lies within a few units of the
  // last place of a whole number; a fourth decimal lies far further off.
  if (std::abs(thousandths - whole) > 1e-13 * std::max(1.0, std::abs(thousandths))) return std::nullopt;
  return static_cast<Points>(whole);
}

std::string_view causename(Cause c) { return rowof(c).name; }

bool iserror(Cause c) { return rowof(c).error; }

std::optional<Cause> causenamed(std::string_view name) {
  for (const CauseRow& r : causes) {
    if (r.name == name) return r.cause;
  }
  return std::nullopt;
}

void SubmissionResult::total() {
  score = 0;
  for (const TestResult& t : tests) score += t.score;
}

std::string SubmissionResult::builderror() const {
  if (!error.empty()) return error;
  if (tests.empty() || !buildcause(tests.front().cause)) return "";
  for (const TestResult& t : tests) {
    if (t.cause != tests.front().cause || t.message != tests.front().message) return "";
  }
  return tests.front().message;
}

double SubmissionResult::seconds() const {
  double sum = 0;
  for (const TestResult& t : tests) sum += t.seconds;
  return sum;
}

}  // namespace grader
