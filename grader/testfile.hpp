// The test file a teacher writes: the assignment (the file taken from each submission, the
// instruction limit, the cost of a warning) and its tests, read from TOML. Every key it
// does not know, and every value of the wrong kind, is an error that names the test and
// the key, so that a typo never turns into a test that checks nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "results.hpp"

namespace grader {

// A test file that cannot be used: what is wrong and where.
class TestFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who sees a test's result on the autograder platform: always, never, after the due date, or
// once the grades are published.
enum class Visibility { visible, hidden, after_due_date, after_published };

// How a test compares what the program printed.
enum class Match {
  none,      // the output is not compared
  exact,     // expect
  trimmed,   // expect_trimmed: trailing blanks of each line and trailing empty lines ignored
  contains,  // expect_contains
  regex,     // expect_regex: the pattern matches the whole output
};

// How the run must end.
enum class Outcome { stopped, fault, limit };

// The schedules a test runs the program under: vornsim's order, the random schedule of the
// seeds 1 to N, or every schedule of the two cores.
struct Schedules {
  enum class Kind { alternate, random, all };
  Kind kind = Kind::alternate;
  std::uint64_t seeds = 0;  // random: N
};

// A global's value: one word for a scalar, a list of words for an array.
using Words = std::vector<std::int32_t>;

struct Test {
  std::string name;
  Points points = pointsPerUnit;
  Visibility visibility = Visibility::visible;
  Match match = Match::none;
  std::string expected;  // the text or the pattern
  Outcome outcome = Outcome::stopped;
  std::optional<std::int64_t> budget;  // most instructions core 0 may execute
  Schedules schedules;
  std::optional<std::string> call;     // an expression whose value a generated main prints
  std::optional<std::string> main;     // the teacher's own main, after the submission's functions
  std::map<std::string, Words> set;    // globals set before the run (an array's first words)
  std::map<std::string, Words> check;  // globals compared after it (an array's first words)
  int line = 0;      // the line of the test file where the test's table begins
  int mainline = 0;  // the line of the test file that holds line 1 of mainsource() (0: none does)

  // The main source this test's program ends with; nothing for the submission's own main.
  std::optional<std::string> mainsource() const;
};

struct Assignment {
  std::string path;          // the test file's, as it was given
  std::string file;          // the file taken from a submission folder
  int limit = 10000;         // instructions per core
  Points warningpoints = 0;  // what a test whose program has a warning loses at most
  std::vector<Test> tests;
  bool watch = true;  // the run-time checks watch each test's run (grade's --no-watch, not the file's)

  Points maxscore() const;
};

// Reads a test file; throws TestFileError.
Assignment readtestfile(const std::string& path);
// Reads the text of a test file; `path` names it in messages.
Assignment parsetestfile(const std::string& text, const std::string& path);

std::string visibilityname(Visibility v);

}  // namespace grader
