// What every report of a grading shows: the assignment, each submission's results, and the
// figures drawn from them (the scores' spread, each test's pass rate).
#pragma once

#include <string>
#include <vector>

#include "results.hpp"
#include "testfile.hpp"

namespace grader {

struct Report {
  const Assignment& assignment;
  const std::vector<SubmissionResult>& submissions;

  // How many submissions passed test k.
  std::size_t passes(std::size_t k) const;
  // One bar of the scores' histogram: the scores it counts and how many there are.
  struct Bar {
    std::string label;
    std::size_t count = 0;
  };
  // A bar per whole score when the top score is a whole number up to 20, else ten equal
  // ranges from 0 to the top, the last closed at the top.
  std::vector<Bar> histogram() const;
  // Whether every submission kept every point.
  bool allpoints() const;
};

// A score as the reports write it: whole points as whole numbers, else two decimals at most.
std::string pointstext(double points);

// The writers, each into the file at path; false when the file could not be written.
bool writecsv(const Report& r, const std::string& path);
bool writejunit(const Report& r, const std::string& path);
bool writejson(const Report& r, const std::string& path);
bool writehtml(const Report& r, const std::string& path);
// The one submission's results in the autograder platform's results.json.
bool writegradescope(const Report& r, const std::string& path);

// The summary table for a terminal: a row per submission, then each test's pass rate; with
// one submission, also why each failed test failed.
std::string summary(const Report& r);

}  // namespace grader
