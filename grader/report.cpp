#include "report.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>

namespace grader {

// Every submission needs a result at position k, also one whose grading failed, as the index is
// not checked.
std::size_t Report::passes(std::size_t k) const {
  std::size_t n = 0;
  for (const SubmissionResult& s : submissions) {
    if (s.tests[k].passed) ++n;
  }
  return n;
}

std::vector<Report::Bar> Report::histogram() const {
  const Points top = assignment.maxscore();
  const bool whole = top % pointsPerUnit == 0 && top <= 20 * pointsPerUnit;
  const std::size_t bins = whole ? static_cast<std::size_t>(top / pointsPerUnit) + 1 : 10;
  const auto bound = [&](std::size_t k) { return top * static_cast<Points>(k) / static_cast<Points>(bins); };
  std::vector<Bar> bars(bins);
  for (std::size_t k = 0; k < bins; ++k) {
    bars[k].label = whole ? std::to_string(k) : pointstext(bound(k)) + "-" + pointstext(bound(k + 1));
  }
  for (const SubmissionResult& s : submissions) {
    const Points score = std::max<Points>(0, s.score);
    const Points at = whole ? score / pointsPerUnit : (top > 0 ? score * static_cast<Points>(bins) / top : 0);
    const auto bin = static_cast<std::size_t>(at);
    ++bars[bin >= bins ? bins - 1 : bin].count;
  }
  return bars;
}

bool Report::allpoints() const {
  const Points top = assignment.maxscore();
  for (const SubmissionResult& s : submissions) {
    if (s.score < top) return false;
  }
  return true;
}

std::string lostpoints(const Assignment& a, const Test& test, const TestResult& t) {
  if (!t.passed) return t.message;
  if (t.score == test.points) return "";
  const std::size_t n = t.warnings.size();
  const Points lost = std::min(a.warningpoints, test.points);
  std::string text = "passed; the program's " + std::to_string(n) + (n == 1 ? " warning" : " warnings") +
                     " of the checks cost " + pointstext(lost) + (lost == pointsPerUnit ? " point:" : " points:");
  for (const std::string& w : t.warnings) text += "\n" + w;
  return text;
}

std::string findingstext(const TestResult& t) {
  if (t.findings.empty()) return "";
  std::string text = "the run-time checks found (this costs no points):";
  for (const std::string& f : t.findings) text += "\n" + f;
  return text;
}

std::string gradingtime() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
  return text.data();
}

std::string hostname() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "localhost";
  return name.data();
}

}  // namespace grader
