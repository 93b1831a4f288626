// What grading gives: for each submission, each test's result, and the submission's score.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grader {

// Points as the test file gives them and every report prints them: whole thousandths, summed
// exactly.
using Points = std::int64_t;
inline constexpr Points pointsPerUnit = 1000;

// Points as the reports write them: as few decimals as show them ("2", "1.5", "0.001").
std::string pointstext(Points points);
// Points as a JSON number.
inline double pointsvalue(Points points) { return static_cast<double>(points) / pointsPerUnit; }
// A JSON number read back as points: nothing when it is no whole number of thousandths.
std::optional<Points> pointsfrom(double value);

// The output of each test is kept up to this many bytes.
inline constexpr std::size_t outputCap = 1u << 20;

// Why a test did not keep every point. An error is a test that could not judge the program it
// meant to (it did not build or its run broke off); the other causes are failures of a program
// that ran.
enum class Cause : std::uint8_t {
  none,      // every point kept
  unread,    // the submission could not be read, or its grading was stopped
  compile,   // the submission does not compile
  testmain,  // the test's main does not compile with the submission
  missing,   // the test's main calls a function the submission does not define
  assemble,  // vornax refuses the compiled program
  checks,    // an error of the checks, as `vorn run` refuses the program
  fault,     // a run-time error the test does not expect
  limit,     // the instruction limit, which the test does not expect
  outcome,   // the run stopped where the test expects a fault or the limit
  output,    // the output does not meet the test's expectation
  budget,    // the cores executed more instructions than the budget
  globals,   // a global the test checks holds another value, or the program lacks one
  unexplored,  // schedules = "all": a bound ended the exploration before every schedule
  warning,   // the test passed and lost points for the program's warnings
};

// A cause's name in the reports (JUnit's type, the JSON's "cause"), and whether it is an error.
std::string_view causename(Cause c);
bool iserror(Cause c);
// The cause of that name.
std::optional<Cause> causenamed(std::string_view name);

struct TestResult {
  bool passed = false;  // the run met the test; points may still be lost to warnings
  Points score = 0;
  Cause cause = Cause::none;
  std::string output;                          // what the program printed (its first outputCap bytes)
  bool truncated = false;                      // it printed more than that
  std::string ending;                          // how the run ended, "" when it did not run
  std::string message;                         // why the test failed (one reason a line); empty when it passed
  std::array<std::int64_t, 2> instructions{};  // executed by core 0 and core 1
  std::vector<std::string> warnings;           // the checks' warnings of the program the test ran, a line each
  std::vector<std::string> findings;           // the run-time checks' findings of its run, a line each; they cost nothing
  std::string missing;                         // with Cause::missing, the function the test's main calls
  double seconds = 0;  // the time the test took: its program's build, when it was built for it, and the run

  std::int64_t allinstructions() const { return instructions[0] + instructions[1]; }
};

struct SubmissionResult {
  std::string path;               // as it was given
  std::string error;              // what kept the submission from running at all, or stopped its grading
  std::vector<TestResult> tests;  // one per test, in the test file's order
  Points score = 0;

  // The score kept: each test's.
  void total();
  // Why the submission itself does not build (every test failed alike, not because of its
  // own main); empty when it builds.
  std::string builderror() const;
  // The seconds its tests took.
  double seconds() const;
};

}  // namespace grader
