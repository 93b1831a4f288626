// vorn grade: every submission against every test, in parallel, then the summary and the
// reports asked for; --gradescope and --classroom for the autograders, --check for the test
// set, --update to re-grade some submissions of a kept gradebook, --similar for the code they
// share.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "commands.hpp"
#include "decimal.hpp"
#include "diagnose/diagnostics.hpp"
#include "explore/children.hpp"
#include "grade.hpp"
#include "pool.hpp"
#include "progress.hpp"
#include "report.hpp"
#include "reportpaths.hpp"
#include "similar.hpp"
#include "statuses.hpp"
#include "store.hpp"
#include "testfile.hpp"
#include "text/files.hpp"

namespace vorn {

namespace {

namespace fs = std::filesystem;
using toolchain::shown;

struct GradeArgs {
  std::string tests;                      // the test file
  std::vector<std::string> submissions;   // files or folders
  std::string csv, junit, json, html;     // reports to write; empty: none
  std::string feedback;                   // the folder of the feedback files; empty: none
  std::string similar;                    // the similarity report (HTML); empty: none
  bool update = false;                    // --json names the gradebook the results go into
  std::optional<std::string> gradescope;  // the autograder's root folder
  bool classroom = false;                 // print GitHub Classroom's result for the one submission
  bool check = false;                     // check the test set against a reference instead
  bool nowatch = false;                   // no run-time checks on the tests' runs
  int jobs = 0;                           // 0: one worker per processor
  int cpuseconds = 60;
  int memorymb = 1024;
};

// The help after the options: how grading goes, the statuses, examples.
std::string gradefooter() {
  return "\nEach submission is a file, or a folder holding the test file's [assignment] file. Each\n"
         "submission is graded in a child process of its own, under the CPU-time and memory guards.\n"
         "The summary goes to standard output; a progress bar to standard error on a terminal.\n"
         "A report is written beside its name and renamed over it; a report named like an input or\n"
         "a program, or two reports of one name, are refused before anything is graded.\n"
         "The test file's format is in docs/grading.md.\n\n" +
         statushelp("grade") + statushelp("grade --check", "With --check:") +
         statushelp("grade --classroom", "With --classroom:") +
         "\nExamples:\n"
         "  vorn grade tests.toml submissions/* --csv grades.csv --html grades.html\n"
         "  vorn grade tests.toml submissions/alice --json grades.json --update\n"
         "  vorn grade --check tests.toml reference/\n"
         "  vorn grade --classroom tests.toml .\n"
         "  vorn grade --gradescope tests.toml\n";
}

// The guards of each grading child, from the options.
grader::Guards guardsof(const GradeArgs& a) {
  return grader::Guards{a.cpuseconds, static_cast<std::size_t>(a.memorymb)};
}

// Writes a report's text beside its name; says on standard error what failed.
bool written(const std::string& path, const std::string& text) {
  const toolchain::Result<void> w = toolchain::writebeside(path, text);
  if (!w) std::cerr << "vorn grade: " << shown(w.error()) << "\n";
  return static_cast<bool>(w);
}

// The feedback files' paths, in the order of the submissions.
std::vector<std::string> feedbackpaths(const GradeArgs& a) {
  std::vector<std::string> paths;
  for (const std::string& name : grader::feedbacknames(a.submissions)) paths.push_back((fs::path(a.feedback) / name).string());
  return paths;
}

// The reports a grading writes, with the option that names each.
std::vector<grader::NamedPath> reportsof(const GradeArgs& a) {
  std::vector<grader::NamedPath> out;
  const auto add = [&out](const char* what, const std::string& path) {
    if (!path.empty()) out.push_back({what, path});
  };
  add("--csv", a.csv);
  add("--junit", a.junit);
  add("--json", a.json);
  add("--html", a.html);
  add("--similar", a.similar);
  if (a.gradescope) add("--gradescope", (fs::path(*a.gradescope) / "results" / "results.json").string());
  if (!a.feedback.empty()) {
    for (const std::string& p : feedbackpaths(a)) add("--feedback", p);
  }
  return out;
}

// What a grading reads: the test file, each submission and the file a folder holds for it.
std::vector<grader::NamedPath> inputsof(const GradeArgs& a, const grader::Assignment& assignment) {
  std::vector<grader::NamedPath> out{{"the test file", a.tests}};
  for (const std::string& s : a.submissions) {
    out.push_back({"the submission", s});
    out.push_back({"the submission's file", grader::submissionfile(assignment, s)});
  }
  return out;
}

// Writes the reports the options ask for; false after a report that could not be written.
bool writereports(const GradeArgs& a, const grader::Report& r, const grader::Report& now) {
  bool ok = true;
  const auto one = [&](const std::string& path, std::string (*text)(const grader::Report&)) {
    if (!path.empty()) ok = written(path, text(r)) && ok;
  };
  one(a.csv, grader::csvtext);
  one(a.junit, grader::junittext);
  one(a.json, grader::jsontext);
  one(a.html, grader::htmltext);
  if (!a.feedback.empty()) {
    std::error_code ec;
    fs::create_directories(a.feedback, ec);
    const std::vector<std::string> paths = feedbackpaths(a);
    for (std::size_t k = 0; k < now.submissions.size(); ++k) ok = written(paths[k], grader::feedbacktext(now, k)) && ok;
  }
  if (a.gradescope) {
    std::error_code ec;
    fs::create_directories(fs::path(*a.gradescope) / "results", ec);
    ok = written((fs::path(*a.gradescope) / "results" / "results.json").string(), grader::gradescopetext(now)) && ok;
  }
  return ok;
}

// The similarity report of the submissions graded: their files as the grading read them.
bool writesimilar(const GradeArgs& a, const grader::Assignment& assignment) {
  std::vector<grader::Compared> programs;
  for (const std::string& s : a.submissions) {
    const toolchain::Result<std::string> text = grader::submissiontext(assignment, s);
    if (text) programs.push_back({s, *text});
  }
  return written(a.similar, grader::similarhtml(grader::similarity(std::move(programs), "", 50)));
}

// --check: the findings, one a line, on standard output.
int checkset(const GradeArgs& a, const grader::Assignment& assignment) {
  if (a.submissions.size() != 1) {
    std::cerr << "vorn grade --check takes the test file and one reference solution\n";
    return statusUsage;
  }
  const grader::CheckReport report = grader::checktests(assignment, a.submissions.front(), guardsof(a));
  for (const std::string& f : report.findings) std::cout << shown(f) << "\n";
  if (report.findings.empty()) {
    std::cout << "every test passes on the reference and fails on the stubbed reference\n";
    return statusOk;
  }
  return statusLost;
}

// --classroom: the result's Base64 on standard output, and as the step's output "result".
int classroom(const grader::Report& r) {
  const std::string text = grader::classroomtext(r);
  std::cout << text << "\n" << std::flush;
  if (const char* output = std::getenv("GITHUB_OUTPUT"); output != nullptr && *output != '\0') {
    std::FILE* f = std::fopen(output, "a");
    const bool ok = f != nullptr && std::fprintf(f, "result=%s\n", text.c_str()) > 0;
    if (f == nullptr || std::fclose(f) != 0 || !ok) {
      std::cerr << "vorn grade: cannot write " << shown(output) << "\n";
      return statusUsage;
    }
  }
  return statusOk;
}

// The command line's own rules, before any file is read; empty when it keeps them.
std::string misuse(const GradeArgs& a) {
  if (a.update && a.json.empty()) return "--update takes the gradebook to update from --json FILE";
  if (a.classroom && a.submissions.size() != 1) return "--classroom takes the test file and one submission";
  if (a.classroom && a.gradescope) return "--classroom and --gradescope are for two platforms: give one";
  if (a.gradescope && !a.submissions.empty())
    return "--gradescope takes the test file alone: the submission is ROOT/submission/";
  if (a.submissions.empty() && !a.gradescope) return "name at least one submission";
  return "";
}

// Every submission against every test, then the summary and the reports.
int grade(const GradeArgs& args) {
  GradeArgs a = args;
  grader::Assignment assignment;
  try {
    assignment = grader::readtestfile(a.tests);
    assignment.watch = !a.nowatch;
  } catch (const grader::TestFileError& e) {
    std::cerr << "vorn grade: " << shown(e.what()) << "\n";
    return statusUsage;
  }
  if (a.check) return checkset(a, assignment);
  if (a.gradescope && a.gradescope->empty()) a.gradescope = "/autograder";
  if (const std::string why = misuse(a); !why.empty()) {
    std::cerr << "vorn grade: " << why << "\n";
    return statusUsage;
  }
  if (a.gradescope) a.submissions.push_back((fs::path(*a.gradescope) / "submission").string());
  std::vector<grader::NamedPath> inputs = inputsof(a, assignment);
  if (const std::string why = grader::reportclash(inputs, reportsof(a)); !why.empty()) {
    std::cerr << "vorn grade: " << shown(why) << "\n";
    return statusUsage;
  }
  std::vector<grader::SubmissionResult> kept;
  if (a.update && fs::exists(fs::symlink_status(a.json))) {
    const toolchain::Result<std::string> text = toolchain::readwhole(a.json);
    const auto store = text ? grader::readstore(assignment, *text)
                            : toolchain::Result<std::vector<grader::SubmissionResult>>(toolchain::Failure{text.error()});
    if (!store) {
      std::cerr << "vorn grade: cannot update " << shown(a.json) << ": " << shown(store.error()) << "\n";
      return statusUsage;
    }
    kept = *store;
  }
  Progress progress("grading", a.submissions.size());
  const int jobs = a.jobs > 0 ? a.jobs : toolchain::processors();
  const auto results =
      grader::gradeall(assignment, a.submissions, jobs, guardsof(a), [&progress](std::size_t done) { progress(done); });
  const std::string timestamp = grader::gradingtime();
  const std::string host = grader::hostname();
  const grader::Report now{assignment, results, timestamp, host};
  const std::vector<grader::SubmissionResult> all = a.update ? grader::merged(kept, results) : results;
  const grader::Report report{assignment, all, timestamp, host};
  if (!a.classroom) std::cout << grader::summary(now) << std::flush;
  bool ok = writereports(a, report, now);
  if (!a.similar.empty()) ok = writesimilar(a, assignment) && ok;
  if (!ok) return statusUsage;
  if (a.classroom) return classroom(now);
  return now.allpoints() ? statusOk : statusLost;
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
  cmd->add_option("--feedback", a.feedback, "write each submission's feedback as Markdown into the folder DIR")
      ->option_text("DIR");
  cmd->add_flag("--update", a.update,
                "keep the gradebook of --json FILE: replace the results of the submissions graded now, keep the others");
  cmd->add_option("--similar", a.similar, "write the report of how much of their programs the submissions share")
      ->option_text("FILE.html");
  // A flag whose value, when given, follows an '=': a ROOT after a blank would be the test file.
  cmd->add_flag("--gradescope{/autograder}", a.gradescope,
                "grade ROOT/submission/ and write ROOT/results/results.json for the autograder platform; "
                "--gradescope=ROOT, ROOT /autograder when --gradescope stands alone")
      ->option_text("[=ROOT]");
  cmd->add_flag("--classroom", a.classroom,
                "print GitHub Classroom's result for the one SUBMISSION (Base64), and write it to $GITHUB_OUTPUT");
  cmd->add_flag("--check", a.check,
                "check the test set: every test passes on the reference SUBMISSION and fails on its stub");
  cmd->add_flag("--no-watch", a.nowatch,
                "leave out the run-time checks of the tests' runs (they are told with each test and cost nothing)");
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
