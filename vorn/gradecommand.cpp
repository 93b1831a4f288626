// vorn grade: every submission against every test, in parallel, then the summary and the
// reports asked for; --gradescope for the autograder platform, --check for the test set.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "commands.hpp"
#include "decimal.hpp"
#include "escape.hpp"
#include "explore/children.hpp"
#include "pool.hpp"
#include "progress.hpp"
#include "report.hpp"
#include "statuses.hpp"
#include "testfile.hpp"

namespace vorn {

namespace {

namespace fs = std::filesystem;

struct GradeArgs {
  std::string tests;                      // the test file
  std::vector<std::string> submissions;   // files or folders
  std::string csv, junit, json, html;     // reports to write; empty: none
  std::optional<std::string> gradescope;  // the autograder's root folder
  bool check = false;                     // check the test set against a reference instead
  int jobs = 0;                           // 0: one worker per processor
  int cpuseconds = 60;
  int memorymb = 1024;
};

// The help after the options: how grading goes, the statuses, examples.
std::string gradefooter() {
  return "\nEach submission is a file, or a folder holding the test file's [assignment] file. Each\n"
         "submission is graded in a child process of its own, under the CPU-time and memory guards.\n"
         "The summary goes to standard output; a progress bar to standard error on a terminal.\n"
         "The test file's format is in docs/grading.md.\n\n" +
         statushelp("grade") + statushelp("grade --check", "With --check:") +
         "\nExamples:\n"
         "  vorn grade tests.toml submissions/* --csv grades.csv --html grades.html\n"
         "  vorn grade --check tests.toml reference/\n"
         "  vorn grade --gradescope tests.toml\n";
}

// Writes the reports the options ask for; false after a report that could not be written.
bool writereports(const GradeArgs& a, const grader::Report& r) {
  bool ok = true;
  const auto one = [&ok](const std::string& path, bool (*writer)(const grader::Report&, const std::string&),
                         const grader::Report& report) {
    if (path.empty() || writer(report, path)) return;
    std::cerr << "vorn grade: cannot write " << path << "\n";
    ok = false;
  };
  one(a.csv, grader::writecsv, r);
  one(a.junit, grader::writejunit, r);
  one(a.json, grader::writejson, r);
  one(a.html, grader::writehtml, r);
  return ok;
}

grader::Guards guardsof(const GradeArgs& a) {
  return grader::Guards{a.cpuseconds, static_cast<std::size_t>(a.memorymb)};
}

// --check: the findings, one a line, on standard output.
int checkset(const GradeArgs& a, const grader::Assignment& assignment) {
  if (a.submissions.size() != 1) {
    std::cerr << "vorn grade --check takes the test file and one reference solution\n";
    return statusUsage;
  }
  const grader::CheckReport report = grader::checktests(assignment, a.submissions.front(), guardsof(a));
  for (const std::string& f : report.findings) std::cout << grader::terminalbytes(f) << "\n";
  if (report.findings.empty()) {
    std::cout << "every test passes on the reference and fails on the stubbed reference\n";
    return statusOk;
  }
  return statusLost;
}

// Every submission against every test, then the summary and the reports.
int grade(const GradeArgs& args) {
  GradeArgs a = args;
  grader::Assignment assignment;
  try {
    assignment = grader::readtestfile(a.tests);
  } catch (const grader::TestFileError& e) {
    std::cerr << "vorn grade: " << e.what() << "\n";
    return statusUsage;
  }
  if (a.check) return checkset(a, assignment);
  if (a.gradescope) {
    if (a.gradescope->empty()) a.gradescope = "/autograder";
    if (!a.submissions.empty()) {
      std::cerr << "vorn grade --gradescope takes the test file alone: the submission is ROOT/submission/\n";
      return statusUsage;
    }
    a.submissions.push_back((fs::path(*a.gradescope) / "submission").string());
  }
  if (a.submissions.empty()) {
    std::cerr << "vorn grade: name at least one submission\n";
    return statusUsage;
  }
  Progress progress("grading", a.submissions.size());
  const int jobs = a.jobs > 0 ? a.jobs : toolchain::processors();
  const auto results =
      grader::gradeall(assignment, a.submissions, jobs, guardsof(a), [&progress](std::size_t done) { progress(done); });
  const grader::Report report{assignment, results};
  std::cout << grader::summary(report) << std::flush;
  bool written = writereports(a, report);
  if (a.gradescope) {
    const fs::path dir = fs::path(*a.gradescope) / "results";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!grader::writegradescope(report, (dir / "results.json").string())) {
      std::cerr << "vorn grade: cannot write " << (dir / "results.json").string() << "\n";
      written = false;
    }
  }
  if (!written) return statusUsage;
  return report.allpoints() ? statusOk : statusLost;
}

}  // namespace

Runner gradecommand(CLI::App& app) {
  auto p = std::make_shared<GradeArgs>();
  GradeArgs& a = *p;
  CLI::App* cmd =
      app.add_subcommand("grade", "grade submissions against a test file: budgets, partial credit, reports");
  cmd->add_option("TESTS", a.tests, "the test file (TOML)")->required();
  cmd->add_option("SUBMISSION", a.submissions, "submissions: files, or folders holding the assignment's file");
  cmd->add_option("--csv", a.csv, "write the gradebook as CSV: a row per submission, a column per test");
  cmd->add_option("--junit", a.junit, "write JUnit XML: a test suite per submission");
  cmd->add_option("--json", a.json, "write the full results as JSON");
  cmd->add_option("--html", a.html, "write one self-contained HTML report with a histogram and each test's pass rate");
  // A flag whose value, when given, follows an '=': a ROOT after a blank would be the test file.
  cmd->add_flag("--gradescope{/autograder}", a.gradescope,
                "grade ROOT/submission/ and write ROOT/results/results.json for the autograder platform; "
                "--gradescope=ROOT, ROOT /autograder when --gradescope stands alone")
      ->option_text("[=ROOT]");
  cmd->add_flag("--check", a.check,
                "check the test set: every test passes on the reference SUBMISSION and fails on its stub");
  cmd->add_option("--jobs", a.jobs, "submissions graded at once (default: one per processor)")
      ->transform(decimal(1, 1024));
  cmd->add_option("--cpu-seconds", a.cpuseconds, "CPU time one submission's grading may take (default 60)")
      ->transform(decimal(1, 86400));
  cmd->add_option("--memory-mb", a.memorymb, "memory one submission's grading may take (default 1024)")
      ->transform(decimal(16, 1 << 20));
  cmd->footer(gradefooter());
  return [p] { return grade(*p); };
}

}  // namespace vorn
