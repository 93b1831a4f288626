// What every report of a grading shows: the assignment, each submission's results, and the
// figures drawn from them (the scores' spread, each test's pass rate); and each report's text,
// which the command writes beside the report's name and renames over it.
#pragma once

#include <string>
#include <vector>

#include "results.hpp"
#include "testfile.hpp"

namespace grader {

struct Report {
  const Assignment& assignment;
  const std::vector<SubmissionResult>& submissions;
  std::string timestamp = "1970-01-01T00:00:00";  // when the grading ran, in UTC (JUnit's timestamp)
  std::string hostname = "localhost";             // where it ran (JUnit's hostname)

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

// Why a test did not keep every point, a reason a line: the reasons it failed, or the warnings
// of the checks that cost it points, each with its place and text; empty when it kept them.
std::string lostpoints(const Assignment& a, const Test& test, const TestResult& t);

// The time of a grading for the reports: SOURCE_DATE_EPOCH's when it is set (a build that
// must not change from run to run), else now; in UTC, "YYYY-MM-DDTHH:MM:SS".
std::string gradingtime();
// This machine's name.
std::string hostname();

// The reports' texts.
std::string csvtext(const Report& r);
std::string junittext(const Report& r);
std::string jsontext(const Report& r);
std::string htmltext(const Report& r);
// The first submission's results in the autograder platform's results.json.
std::string gradescopetext(const Report& r);
// The first submission's results as GitHub Classroom's reporter reads a runner's: the JSON,
// and its Base64 as the runner's output.
std::string classroomjson(const Report& r);
std::string classroomtext(const Report& r);
// Submission k's feedback: Markdown for its student.
std::string feedbacktext(const Report& r, std::size_t k);

// The feedback files' names for submissions given by these paths: each character of a path
// that is not a letter, a digit, '-', '_' or '.' made '-', ".md" after it, and a clash given a
// suffix; never a name with a '/'.
std::vector<std::string> feedbacknames(const std::vector<std::string>& paths);

// What the run-time checks found in a test's run, for the student; "" for nothing.
std::string findingstext(const TestResult& t);

// The summary table for a terminal: a row per submission, then each test's pass rate; with
// one submission, also why each failed test failed. Paths, names and messages are shown as
// vorn's diagnostics show text from a file.
std::string summary(const Report& r);

}  // namespace grader
