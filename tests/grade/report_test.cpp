// What the reports are made of: the names of the feedback files, the gradebook read back and
// merged for --update, the check of report paths against the inputs, the histogram of scores
// in thousandths, and the message of a test's main that does not compile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "grade.hpp"
#include "report.hpp"
#include "reportpaths.hpp"
#include "store.hpp"
#include "testfile.hpp"

namespace {

namespace fs = std::filesystem;

// Two tests of 1 and 0.5 points.
grader::Assignment makeassignment() {
  return grader::parsetestfile(R"t([assignment]
file = "p.vn"
[[test]]
name = "one"
expect = "1\n"
[[test]]
name = "half"
points = 0.5
call = "f(2)"
expect = "2\n"
)t",
                               "t.toml");
}

grader::SubmissionResult result(const std::string& path, bool first, bool second) {
  grader::SubmissionResult s;
  s.path = path;
  grader::TestResult a, b;
  a.passed = first;
  a.score = first ? 1000 : 0;
  a.cause = first ? grader::Cause::none : grader::Cause::output;
  a.output = std::string("\x01\xff\n", 3);
  a.instructions = {12, 3};
  b.passed = second;
  b.score = second ? 500 : 0;
  b.cause = second ? grader::Cause::none : grader::Cause::fault;
  b.warnings = {"p.vn:1:1: warning: w"};
  b.seconds = 0.5;
  s.tests = {a, b};
  s.total();
  return s;
}

TEST(Report, FeedbackNamesStayInTheirFolderAndNeverClash) {
  const std::vector<std::string> paths = {"submissions/alice", "submissions-alice", "../up", "/abs/x y",
                                          "submissions/alice", "a\nb\xc8",          "..",    "x.md"};
  EXPECT_EQ(grader::feedbacknames(paths),
            (std::vector<std::string>{"submissions-alice.md", "submissions-alice-2.md", "..-up.md", "-abs-x-y.md",
                                      "submissions-alice-3.md", "a-b-.md", "...md", "x.md.md"}));
  EXPECT_LT(grader::feedbacknames({std::string(1000, 'a')})[0].size(), 255u);
}

TEST(Report, TheGradebookReadsBackAndTakesTheNewRowsInPlace) {
  const grader::Assignment assignment = makeassignment();
  const std::vector<grader::SubmissionResult> before = {result("a", true, false), result("=b", false, false),
                                                        result("c\xe9", true, true)};
  const std::string text = grader::jsontext(grader::Report{assignment, before});
  const auto kept = grader::readstore(assignment, text);
  ASSERT_TRUE(kept) << kept.error();
  ASSERT_EQ(kept->size(), 3u);
  EXPECT_EQ((*kept)[2].path, "c\xe9");
  EXPECT_EQ((*kept)[0].tests[0].output, std::string("\x01\xff\n", 3));
  EXPECT_EQ((*kept)[0].tests[0].instructions, (std::array<std::int64_t, 2>{12, 3}));
  EXPECT_EQ((*kept)[0].tests[1].cause, grader::Cause::fault);
  EXPECT_EQ((*kept)[0].tests[1].warnings, before[0].tests[1].warnings);
  EXPECT_EQ((*kept)[2].score, 1500);
  // The report written again from what was read is the same report.
  EXPECT_EQ(grader::jsontext(grader::Report{assignment, *kept}), text);
  const auto all = grader::merged(*kept, {result("=b", true, true), result("d", false, true)});
  std::vector<std::string> order;
  for (const auto& s : all) order.push_back(s.path);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "=b", "c\xe9", "d"}));
  EXPECT_EQ(all[1].score, 1500);
  // A gradebook of other tests, of another file, or no gradebook at all is refused.
  grader::Assignment other = assignment;
  other.tests[1].points = 1000;
  EXPECT_EQ(grader::readstore(other, text).error(), "its test 2 is 'half' of 0.5 points, the test file's 'half' of 1");
  other = assignment;
  other.file = "q.vn";
  EXPECT_EQ(grader::readstore(other, text).error(), "it grades another file than q.vn");
  EXPECT_EQ(grader::readstore(assignment, "{\"x\": 1").error(), "it is no JSON");
  EXPECT_EQ(grader::readstore(assignment, "[1]").error(), "it has no \"assignment\"");
}

TEST(Report, AReportMayNameNoInputAndNoOtherReport) {
  const fs::path dir = fs::temp_directory_path() / ("paths-" + std::to_string(getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "tests.toml") << "x";
  fs::create_symlink(dir / "tests.toml", dir / "link.toml");
  const std::vector<grader::NamedPath> inputs = {{"the test file", (dir / "tests.toml").string()}};
  const auto clash = [&](std::vector<grader::NamedPath> reports) { return grader::reportclash(inputs, reports); };
  EXPECT_EQ(clash({{"--csv", (dir / "g.csv").string()}, {"--json", (dir / "g.json").string()}}), "");
  EXPECT_NE(clash({{"--csv", (dir / "link.toml").string()}}).find("written over the test file"), std::string::npos);
  EXPECT_NE(clash({{"--csv", (dir / "sub" / ".." / "tests.toml").string()}}).find("written over"), std::string::npos);
  EXPECT_NE(clash({{"--csv", (dir / "g").string()}, {"--html", (dir / "sub" / ".." / "g").string()}})
                .find("--csv and --html name one file"),
            std::string::npos);
  fs::remove_all(dir);
}

TEST(Report, TheHistogramCountsThousandths) {
  const grader::Assignment assignment = makeassignment();
  grader::Assignment a = assignment;  // a top of 1.5: ten ranges of 0.15
  const std::vector<grader::SubmissionResult> s = {result("a", true, true), result("b", true, false),
                                                   result("c", false, true), result("d", false, false)};
  const auto bars = grader::Report{a, s}.histogram();
  ASSERT_EQ(bars.size(), 10u);
  EXPECT_EQ(bars[0].label, "0-0.15");
  EXPECT_EQ(bars[9].label, "1.35-1.5");
  EXPECT_EQ(bars[0].count, 1u);  // 0
  EXPECT_EQ(bars[3].count, 1u);  // 0.5
  EXPECT_EQ(bars[6].count, 1u);  // 1
  EXPECT_EQ(bars[9].count, 1u);  // 1.5, closed at the top
}

TEST(Report, ATestsMainThatDoesNotCompileNamesTheTestAndItsLine) {
  const auto a = grader::parsetestfile(R"t([assignment]
file = "p.vn"

[[test]]
name = "driver"
main = """
main()
  print(f(1)
"""

[[test]]
name = "called"
call = "f(1) +"
)t",
                                       "tests.toml");
  const fs::path file = fs::temp_directory_path() / ("main-" + std::to_string(getpid()) + ".vn");
  std::ofstream(file) << "f(x)\n  return x\n";
  const grader::SubmissionResult r = grader::gradesubmission(a, file.string());
  fs::remove(file);
  EXPECT_EQ(r.tests[0].cause, grader::Cause::testmain);
  EXPECT_EQ(r.tests[0].message,
            "the main of test 'driver' does not compile with the submission: tests.toml:8: error: missing ')' to "
            "close the items of print [missing tkRPAREN]");
  EXPECT_EQ(
      r.tests[1].message.rfind("the main of test 'called' does not compile with the submission: tests.toml:13: ", 0),
      0u)
      << r.tests[1].message;
}

}  // namespace
