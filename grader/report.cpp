/*
 * Works out the figures the reports share, anew from the submissions' results on each call, and
 * gives scores their common written form.
 */
#include "report.hpp"

#include <cmath>
#include <cstdio>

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
  const double top = assignment.maxscore();
  const bool whole = top == std::floor(top) && top <= 20;
  const std::size_t bins = whole ? static_cast<std::size_t>(top) + 1 : 10;
  std::vector<Bar> bars(bins);
  for (std::size_t k = 0; k < bins; ++k) {
    if (whole) {
      bars[k].label = std::to_string(k);
    } else {
      const double step = top / static_cast<double>(bins);
      // A top score of 25 gives ten steps of 2.5, so the second label is "2.5-5".
      bars[k].label = pointstext(std::round(step * static_cast<double>(k) * 100) / 100) + "-" +
                      pointstext(std::round(step * static_cast<double>(k + 1) * 100) / 100);
    }
  }
  for (const SubmissionResult& s : submissions) {
    // With a top of 10, a score of 7.5 counts in bar 7; with a top of 25, a score of 21 gives 8.4
    // and so bar 8.
    double at = whole ? std::floor(s.score) : (top > 0 ? std::floor(s.score / top * static_cast<double>(bins)) : 0);
    if (at < 0) at = 0;
    const auto bin = static_cast<std::size_t>(at);
    // A full score in the ten-range case comes out as 10, one past the end, and belongs in the
    // last bar.
    ++bars[bin >= bins ? bins - 1 : bin].count;
  }
  return bars;
}

bool Report::allpoints() const {
  const double top = assignment.maxscore();
  for (const SubmissionResult& s : submissions) {
    if (s.score < top) return false;
  }
  return true;
}

std::string pointstext(double points) {
  char buf[32];
  if (points == std::floor(points)) {
    std::snprintf(buf, sizeof buf, "%.0f", points);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", points);
    std::string s(buf);
    while (s.back() == '0') s.pop_back();
    return s;
  }
  return buf;
}

}  // namespace grader
