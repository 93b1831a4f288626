// What grading gives: for each submission, each test's result, and the submission's score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace grader {

// The output of each test is kept up to this many bytes.
inline constexpr std::size_t outputCap = 1u << 20;

struct TestResult {
  bool passed = false;
  double score = 0;
  std::string output;             // what the program printed (its first outputCap bytes)
  bool truncated = false;         // it printed more than that
  std::string ending;             // how the run ended, "" when it did not run
  std::string message;            // why the test failed (one reason a line), then what the watch of the run found
  std::int64_t instructions = 0;  // executed by core 0
  int warnings = 0;               // the checks' warnings of the submission's own program
};

struct SubmissionResult {
  std::string path;               // as it was given
  std::string error;              // what kept the submission from running at all, or stopped its grading
  std::vector<TestResult> tests;  // one per test, in the test file's order
  double score = 0;

  // The score kept: each test's.
  void total();
};

}  // namespace grader
