// Grading: globals set and checked, outcomes, budgets, the cost of a warning and the output
// cap in one submission; many submissions in child processes with their order kept and the
// guards that stop a pathological one; the stub and the check of a test set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "check.hpp"
#include "grade.hpp"
#include "pool.hpp"
#include "report.hpp"
#include "stub.hpp"
#include "testfile.hpp"

namespace {

namespace fs = std::filesystem;

// The pieces joined into one string: a chain of + on strings trips a false alarm of g++ 12.
template <typename... Pieces>
std::string cat(const Pieces&... pieces) {
  // The fold appends the pieces from left to right, so strings and literals can be mixed freely.
  std::string text;
  ((text += pieces), ...);
  return text;
}

// Gives each test a folder of its own, removed afterwards. The process id and the test name are
// both in its path, so tests that run at the same time in separate processes do not touch each
// other's files.
class Grade : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("grade-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A submission file of the given text.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // The name may hold a folder, as in alice/p.vn, which has to exist before the file can be
    // opened.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir_;
};

// sumto adds 1 to n into total and double doubles the four words of v, so the values a test sets
// decide both the output and what the globals hold at the end.
const std::string sums =
    "n\nv[4]\ntotal\n\nsumto()\n  total = 0\n  i = 1\n  while (i <= n)\n    total = total + i\n    i = i + 1\n\n"
    "double()\n  i = 0\n  while (i < 4)\n    v[i] = 2 * v[i]\n    i = i + 1\n\n"
    "main()\n  sumto()\n  double()\n  print(total, \"\\n\")\n";

// One submission goes through seven tests, which end in different ways. In the first, n = 4 makes
// total 10, and v, set to 1, 2, 3, ends as 2, 4, 6, 0 because the word left unset stays 0.
TEST_F(Grade, GlobalsOutcomesBudgetsAndWarnings) {
  const auto a = grader::parsetestfile(R"t([assignment]
file = "s.vn"
warning_points = 2

[[test]]
name = "set and checked"
points = 3
set = { n = 4, v = [1, 2, 3] }
check = { total = 10, v = [2, 4, 6, 0] }
expect = "10\n"

[[test]]
name = "a wrong check"
set = { n = 3 }
check = { total = 7, v = [0, 1] }

[[test]]
name = "no such global"
check = { sum = 1 }

[[test]]
name = "too many words"
set = { v = [1, 2, 3, 4, 5] }

[[test]]
name = "fault expected"
outcome = "fault"
main = "main()\n  print(1 / (n - n))\n"

[[test]]
name = "limit expected"
outcome = "limit"
main = "main()\n  while (1)\n    n = n + 1\n"

[[test]]
name = "over budget"
budget = 10
)t",
                                       "t.toml");
  const grader::SubmissionResult r = grader::gradesubmission(a, write("s.vn", sums));
  ASSERT_EQ(r.tests.size(), 7u);
  EXPECT_TRUE(r.tests[0].passed) << r.tests[0].message;
  EXPECT_EQ(r.tests[0].score, 3000);
  EXPECT_EQ(r.tests[1].message, "total is 6, expected 7\nv[1] is 0, expected 1");
  EXPECT_EQ(r.tests[2].message, "the test checks the global 'sum', which the program does not declare");
  EXPECT_EQ(r.tests[3].message, "the test sets 5 words of 'v', which has 4");
  EXPECT_TRUE(r.tests[4].passed) << r.tests[4].message;
  EXPECT_TRUE(r.tests[5].passed) << r.tests[5].message;
  EXPECT_FALSE(r.tests[6].passed);
  EXPECT_NE(r.tests[6].message.find("over the budget of 10"), std::string::npos);
  EXPECT_EQ(r.score, 5000);
  // A warning costs each passed test up to warning_points, never below 0.
  const grader::SubmissionResult w = grader::gradesubmission(a, write("w.vn", cat("\xEF\xBB\xBF", sums)));
  EXPECT_EQ(w.tests[0].score, 1000);
  EXPECT_EQ(w.tests[4].score, 0);
  EXPECT_TRUE(w.tests[4].passed);
  EXPECT_EQ(w.score, 1000);
}

// Two cores that each add 1 to total n times, with no lock; core 1 raises done when it is
// through, and main prints total. Under vornsim's order most additions are lost.
const std::string racy =
    "asm()\ntotal, done, n\n\nwork()\n  i = 0\n  while (i < n)\n    total = total + 1\n    i = i + 1\n\n"
    "boot()\n  asm(\":core1\")\n  asm(\"mov fp #10800\")\n  asm(\"mov sp #10400\")\n  asm(\"jal rads work\")\n"
    "  asm(\"mov r1 #1\")\n  asm(\"st r1 done\")\n  asm(\"trap r0 #0\")\n\n"
    "main()\n  asm(\"mov r1 #core1\")\n  asm(\"st r1 20\")\n  syscall(15, 0)\n  work()\n  while (done == 0) ;\n"
    "  print(total, \"\\n\")\n";

TEST_F(Grade, SchedulesAllAndRandomJudgeEveryOutcomeAndNameTheScheduleThatFails) {
  const auto a = grader::parsetestfile(R"t([assignment]
file = "s.vn"

[[test]]
name = "alternate"
set = { n = 2 }
expect = "2\n"

[[test]]
name = "random"
set = { n = 2 }
expect = "4\n"
schedules = "random:50"

[[test]]
name = "all"
set = { n = 2 }
expect = "4\n"
schedules = "all"

[[test]]
name = "all within 2 to 4"
set = { n = 2 }
expect_regex = "[234]\n"
check = { done = 1 }
schedules = "all"

[[test]]
name = "all checks the global"
set = { n = 2 }
check = { total = 4 }
schedules = "all"

[[test]]
name = "all within a budget"
set = { n = 2 }
budget = 60
schedules = "all"
)t",
                                       "t.toml");
  const grader::SubmissionResult r = grader::gradesubmission(a, write("s.vn", racy));
  ASSERT_EQ(r.tests.size(), 6u);
  EXPECT_TRUE(r.tests[0].passed) << r.tests[0].message;
  EXPECT_FALSE(r.tests[1].passed);
  EXPECT_EQ(r.tests[1].message.rfind("under the random schedule of seed ", 0), 0u) << r.tests[1].message;
  // The witness of a failing outcome is in the message, and replays to its output.
  EXPECT_FALSE(r.tests[2].passed);
  const std::string& m = r.tests[2].message;
  EXPECT_EQ(m, "under the schedule replay:0:20,1:36 (1 preemption): the output differs: line 1: expected \"4\", got "
               "\"2\"");
  EXPECT_EQ(r.tests[2].output, "2\n");
  EXPECT_TRUE(r.tests[3].passed) << r.tests[3].message;
  EXPECT_FALSE(r.tests[4].passed);
  EXPECT_NE(r.tests[4].message.find("total is "), std::string::npos) << r.tests[4].message;
  EXPECT_EQ(r.tests[4].cause, grader::Cause::globals);
  EXPECT_FALSE(r.tests[5].passed);
  EXPECT_EQ(r.tests[5].cause, grader::Cause::budget);
  EXPECT_NE(r.tests[5].message.find("over the budget of 60"), std::string::npos) << r.tests[5].message;
}

TEST_F(Grade, UnderEverySchedulesALoopIsTheLimitAndABoundFailsTheTest) {
  const auto a = grader::parsetestfile(R"t([assignment]
file = "s.vn"

[[test]]
name = "stops"
schedules = "all"

[[test]]
name = "runs for ever"
outcome = "limit"
schedules = "all"
)t",
                                       "t.toml");
  const grader::SubmissionResult loop = grader::gradesubmission(a, write("loop.vn", "main()\n  while (1) ;\n"));
  EXPECT_FALSE(loop.tests[0].passed);
  EXPECT_EQ(loop.tests[0].cause, grader::Cause::limit);
  EXPECT_EQ(loop.tests[0].message, "under the schedule replay: (0 preemptions): core 0 can run for ever, but the test "
                                   "expects the program to stop")
      << loop.tests[0].message;
  EXPECT_TRUE(loop.tests[1].passed) << loop.tests[1].message;
  // Each state prints one more byte: the states' outputs outgrow the exploration's memory.
  const grader::SubmissionResult endless =
      grader::gradesubmission(a, write("endless.vn", "main()\n  while (1)\n    print(1)\n"));
  EXPECT_EQ(endless.tests[0].cause, grader::Cause::unexplored);
  EXPECT_EQ(endless.tests[0].message.rfind("not every schedule could be explored: ", 0), 0u)
      << endless.tests[0].message;
}

TEST_F(Grade, FoldersMissingFilesAndTheOutputCap) {
  const auto a = grader::parsetestfile(
      "[assignment]\nfile = \"p.vn\"\nlimit = 10000000\n[[test]]\nname = \"long\"\nexpect_contains = \"xy\"\n",
      "t.toml");
  // 6000 prints of 200 characters make 1,200,000 bytes before the y, more than the cap. The text
  // xy occurs only at the very end, so the test can pass only if the whole output is kept.
  const std::string line(200, 'x');
  write("alice/p.vn",
        cat("main()\n  i = 0\n  while (i < 6000)\n    print(\"", line, "\")\n    i = i + 1\n  print(\"y\")\n"));
  const grader::SubmissionResult r = grader::gradesubmission(a, (dir_ / "alice").string());
  EXPECT_EQ(r.path, (dir_ / "alice").string());
  EXPECT_EQ(r.tests[0].output.size(), grader::outputCap);
  EXPECT_TRUE(r.tests[0].truncated);
  EXPECT_FALSE(r.tests[0].passed);  // the "y" lies beyond the cap
  fs::create_directories(dir_ / "bob");
  const grader::SubmissionResult none = grader::gradesubmission(a, (dir_ / "bob").string());
  EXPECT_EQ(none.error, "the folder holds no p.vn");
  // A submission that cannot be graded still has a result for each test, with the error as its
  // message.
  EXPECT_EQ(none.tests[0].message, none.error);
}

// A submission's file is graded only when it is the submission's own: a link in its folder to
// outside it (the reference solution, a system file) fails every test, and so does a file
// that is no regular file or that is too large to read; a link the teacher names is followed.
TEST_F(Grade, ASubmissionIsGradedOnlyFromAFileOfItsOwn) {
  const auto a = grader::parsetestfile(
      "[assignment]\nfile = \"p.vn\"\n[[test]]\nname = \"t\"\nexpect = \"7\\n\"\n", "t.toml");
  const std::string right = "main()\n  print(7, \"\\n\")\n";
  const std::string reference = write("teacher/p.vn", right);
  struct Case {
    std::string what;
    std::function<std::string()> make;  // the submission's path
    std::string error;                  // empty: graded, and it passes
  };
  const std::vector<Case> cases = {
      {"a link to outside its folder",
       [&] {
         fs::create_directories(dir_ / "alice");
         fs::create_symlink(reference, dir_ / "alice" / "p.vn");
         return (dir_ / "alice").string();
       },
       "the submission's p.vn is a link to outside its folder"},
      {"a link to a system file",
       [&] {
         fs::create_directories(dir_ / "bob");
         fs::create_symlink("/etc/hostname", dir_ / "bob" / "p.vn");
         return (dir_ / "bob").string();
       },
       "the submission's p.vn is a link to outside its folder"},
      {"a link to nothing",
       [&] {
         fs::create_directories(dir_ / "carl");
         fs::create_symlink(dir_ / "carl" / "gone.vn", dir_ / "carl" / "p.vn");
         return (dir_ / "carl").string();
       },
       "the submission's p.vn is a link to nothing"},
      {"a link inside its folder",
       [&] {
         write("dana/src/p.vn", right);
         fs::create_symlink("src/p.vn", dir_ / "dana" / "p.vn");
         return (dir_ / "dana").string();
       },
       ""},
      {"a folder named as a link", [&] {
         fs::create_directory_symlink(dir_ / "teacher", dir_ / "named");
         return (dir_ / "named").string();
       },
       ""},
      {"a file named as a link", [&] {
         fs::create_symlink(reference, dir_ / "named.vn");
         return (dir_ / "named.vn").string();
       },
       ""},
      {"a named pipe",
       [&] {
         fs::create_directories(dir_ / "eve");
         EXPECT_EQ(mkfifo((dir_ / "eve" / "p.vn").c_str(), 0600), 0);
         return (dir_ / "eve").string();
       },
       "cannot read the submission's p.vn: it is a named pipe"},
      {"a device", [] { return std::string("/dev/zero"); }, "cannot read /dev/zero: it is a device"},
      {"a file past 64 MB",
       [&] {
         const std::string big = write("fay/p.vn", "");
         fs::resize_file(big, (std::uintmax_t{64} << 20) + 1);
         return (dir_ / "fay").string();
       },
       "cannot read the submission's p.vn: it is larger than 64 MB, far past what the three programs can build"},
  };
  for (const Case& c : cases) {
    const grader::SubmissionResult r = grader::gradesubmission(a, c.make());
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_EQ(r.tests[0].passed, c.error.empty()) << c.what << ": " << r.tests[0].message;
    EXPECT_EQ(r.tests[0].cause, c.error.empty() ? grader::Cause::none : grader::Cause::unread) << c.what;
  }
}

// A budget counts what both cores executed: a program that moves its work to core 1 is as slow.
TEST_F(Grade, ABudgetCountsBothCoresAndAFaultNamesItsLine) {
  const auto a = grader::parsetestfile(R"t([assignment]
file = "dualcore.vn"
[[test]]
name = "within core 0's count alone"
budget = 200
[[test]]
name = "within both"
budget = 300
)t",
                                       "t.toml");
  const grader::SubmissionResult r = grader::gradesubmission(a, SOURCE_DIR "/examples/dualcore.vn");
  EXPECT_EQ(r.tests[0].instructions[0], 185);
  EXPECT_EQ(r.tests[0].instructions[1], 73);
  EXPECT_FALSE(r.tests[0].passed);
  EXPECT_EQ(r.tests[0].cause, grader::Cause::budget);
  EXPECT_EQ(r.tests[0].message, "the cores executed 258 instructions (core 0 185, core 1 73), over the budget of 200");
  EXPECT_TRUE(r.tests[1].passed) << r.tests[1].message;
  // A fault the test does not expect names its line, its function and its statement.
  const auto f = grader::parsetestfile("[assignment]\nfile = \"f.vn\"\n[[test]]\nname = \"t\"\n", "t.toml");
  const grader::SubmissionResult faulted =
      grader::gradesubmission(f, write("f.vn", "ratio(a, b)\n  return a / b\n\nmain()\n  print(ratio(1, 0))\n"));
  EXPECT_EQ(faulted.tests[0].cause, grader::Cause::fault);
  EXPECT_NE(faulted.tests[0].message.find((dir_ / "f.vn").string() + ":2, in ratio(): return a / b"), std::string::npos)
      << faulted.tests[0].message;
}

// What the run-time checks find in a test's run is told with the test, in the reports and the
// feedback, and costs nothing; --no-watch leaves them out.
TEST_F(Grade, TheRunTimeChecksFindingsAreToldAndCostNothing) {
  auto a = grader::parsetestfile(R"t([assignment]
file = "m.vn"
warning_points = 1
[[test]]
name = "prints 9"
expect = "9\n"
points = 2
)t",
                                 "t.toml");
  // marks[5] is written past its end (into after), and the output is still right.
  const std::string program = write("m.vn",
                                    "marks[5], after\n\nmain()\n  i = 0\n  while (i <= 5)\n    marks[i] = i\n"
                                    "    i = i + 1\n  print(9, \"\\n\")\n");
  const grader::SubmissionResult r = grader::gradesubmission(a, program);
  ASSERT_EQ(r.tests.size(), 1u);
  const grader::TestResult& t = r.tests[0];
  EXPECT_TRUE(t.passed) << t.message;
  EXPECT_EQ(t.score, 2000);  // the finding costs no point
  ASSERT_EQ(t.findings.size(), 1u);
  EXPECT_NE(t.findings[0].find("marks"), std::string::npos) << t.findings[0];
  const grader::Report report{a, {r}};
  EXPECT_NE(grader::feedbacktext(report, 0).find(t.findings[0]), std::string::npos);
  EXPECT_NE(grader::jsontext(report).find("\"findings\""), std::string::npos);
  EXPECT_NE(grader::gradescopetext(report).find("run-time checks found"), std::string::npos);
  EXPECT_NE(grader::junittext(report).find("run-time checks found"), std::string::npos);
  EXPECT_NE(grader::htmltext(report).find("class=\"findings\""), std::string::npos);
  // Sent from a child process and read back from the gradebook, they stay.
  EXPECT_EQ(grader::gradeall(a, {program}, 1, grader::Guards{}, [](std::size_t) {})[0].tests[0].findings, t.findings);
  a.watch = false;
  EXPECT_TRUE(grader::gradesubmission(a, program).tests[0].findings.empty());
}

// Programs 0 to 6 print k % 2 and the test expects 1, so the odd ones pass; a result stored under
// the wrong index would break that pattern. The limit is set very high so that the endless loop
// meets the CPU-time guard of 1 s before it runs out of instructions.
TEST_F(Grade, ChildrenKeepTheOrderAndTheGuardsStopWhatRunsAway) {
  const auto a = grader::parsetestfile(
      "[assignment]\nfile = \"p.vn\"\nlimit = 1073741824\n[[test]]\nname = \"t\"\n"
      "expect = \"1\\n\"\n",
      "t.toml");
  std::vector<std::string> paths;
  for (int k = 0; k < 7; ++k)
    paths.push_back(
        write(cat("p", std::to_string(k), ".vn"), cat("main()\n  print(", std::to_string(k % 2), ", \"\\n\")\n")));
  paths.push_back(write("forever.vn", "main()\n  while (1)\n    ;\n"));
  std::size_t told = 0;
  const auto results =
      grader::gradeall(a, paths, 3, grader::Guards{1, 256}, [&told](std::size_t done) { told = done; });
  ASSERT_EQ(results.size(), paths.size());
  // The last count reported covers the submission that was stopped as well, so progress reaches
  // the full number.
  EXPECT_EQ(told, paths.size());
  for (std::size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(results[k].path, paths[k]);
    EXPECT_EQ(results[k].tests[0].passed, k % 2 == 1) << k;
  }
  EXPECT_EQ(results[7].error, "the CPU-time guard of 1 s stopped the grading of this submission");
  EXPECT_FALSE(results[7].tests[0].passed);
}

TEST_F(Grade, TheMemoryGuardStopsASubmissionThatWouldTakeTooMuch) {
  if (!grader::memoryguarded()) GTEST_SKIP() << "the address sanitizer's reservations leave no room for the guard";
  const auto a = grader::parsetestfile("[assignment]\nfile = \"p.vn\"\n[[test]]\nname = \"t\"\n", "t.toml");
  // A file of 60 MB that takes no disk, within the 64 MB a file may have: reading and building
  // it takes more than the guard's 16 MB.
  const std::string huge = write("huge.vn", "");
  fs::resize_file(huge, std::uintmax_t{60} << 20);
  const auto results = grader::gradeall(a, {huge}, 1, grader::Guards{60, 16}, [](std::size_t) {});
  EXPECT_EQ(results[0].error, "the memory guard of 16 MB stopped the grading of this submission");
}

TEST_F(Grade, TheStubKeepsTheDeclarationsAndTheCheckReportsWhatItPasses) {
  const std::string reference =
      "_p1\nt[3]\ndef K 7\n\nf(a, b)\n  return a + b\n\ndef sq(x) return x * x\n\n"
      "main()\n  print(f(1, 2), \"\\n\")\n";
  EXPECT_EQ(grader::stubsource(reference),
            "_p1\nt[3]\ndef K 7\nf(_p_1, _p_2)\n  return 0\ndef sq(_p_1) return 0\nmain()\n  return 0\n");
  EXPECT_EQ(grader::stubsource("main()\n  x = (\n"), std::nullopt);
  EXPECT_EQ(grader::stubsource("f()\n  return 1\n"), "f()\n  return 0\nmain()\n  return 0\n");
  const auto a = grader::parsetestfile(R"t([assignment]
file = "r.vn"
[[test]]
name = "prints 3"
expect = "3\n"
[[test]]
name = "f of nothing"
call = "f(0, 0)"
expect = "0\n"
[[test]]
name = "wrong on the reference"
call = "f(1, 1)"
expect = "3\n"
[[test]]
name = "a typo"
main = "main()\n  print(g(1, 2))\n"
)t",
                                       "t.toml");
  const grader::CheckReport c = grader::checktests(a, write("ref/r.vn", reference), grader::Guards{});
  ASSERT_EQ(c.findings.size(), 3u);
  EXPECT_EQ(c.findings[2], "test 'a typo' calls 'g', which the reference does not define: a typo in the test?");
  EXPECT_EQ(c.findings[0],
            "test 'f of nothing' passes on the stubbed reference (every body 'return 0'): it checks nothing");
  EXPECT_EQ(
      c.findings[1],
      "test 'wrong on the reference' fails on the reference: the output differs: line 1: expected \"3\", got \"2\"");
}

}  // namespace
