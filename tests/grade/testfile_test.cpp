// The test file: the keys as documented with their defaults, and every mistake a teacher
// can make reported with the test and the key it concerns.
#include <gtest/gtest.h>

#include "testfile.hpp"

namespace {

using grader::Match;
using grader::Outcome;
using grader::TestFileError;
using grader::Visibility;

const std::string head = "[assignment]\nfile = \"gcd.vn\"\n";

TEST(TestFile, ReadsTheDocumentedKeysWithTheirDefaults) {
  // The raw string needs its t delimiter because call = "f(1)" contains a parenthesis followed by
  // a quote, which would end a plain one. The \n in expect reaches the parser as two characters
  // and is turned into a line feed there.
  const auto a = grader::parsetestfile(head + R"t(
[[test]]
name = "plain"
expect = "12\n"

[[test]]
name = "all"
points = 2.5
visibility = "after_due_date"
expect_regex = "a.*"
outcome = "fault"
budget = 300
call = "f(1)"
set = { n = 10, v = [1, 2, 3] }
check = { total = -55 }
schedules = "random:40"

[[test]]
name = "every schedule"
schedules = "all"
)t",
                                       "t.toml");
  EXPECT_EQ(a.file, "gcd.vn");
  EXPECT_EQ(a.limit, 10000);
  EXPECT_EQ(a.warningpoints, 0);
  ASSERT_EQ(a.tests.size(), 3u);
  const auto& p = a.tests[0];
  EXPECT_EQ(p.points, 1000);
  EXPECT_EQ(p.visibility, Visibility::visible);
  EXPECT_EQ(p.outcome, Outcome::stopped);
  EXPECT_EQ(p.match, Match::exact);
  EXPECT_EQ(p.expected, "12\n");
  EXPECT_FALSE(p.budget || p.call || p.main || p.mainsource());
  EXPECT_EQ(p.schedules.kind, grader::Schedules::Kind::alternate);
  EXPECT_EQ(a.tests[1].schedules.kind, grader::Schedules::Kind::random);
  EXPECT_EQ(a.tests[1].schedules.seeds, 40u);
  EXPECT_EQ(a.tests[2].schedules.kind, grader::Schedules::Kind::all);
  const auto& t = a.tests[1];
  EXPECT_EQ(t.points, 2500);
  EXPECT_EQ(t.visibility, Visibility::after_due_date);
  EXPECT_EQ(t.match, Match::regex);
  EXPECT_EQ(t.outcome, Outcome::fault);
  EXPECT_EQ(t.budget, 300);
  EXPECT_EQ(t.mainsource(), "main()\n  print(f(1), \"\\n\")\n");
  EXPECT_EQ(t.set.at("n"), grader::Words{10});
  EXPECT_EQ(t.set.at("v"), (grader::Words{1, 2, 3}));
  EXPECT_EQ(t.check.at("total"), grader::Words{-55});
  EXPECT_EQ(a.maxscore(), 4500);
}

TEST(TestFile, MistakesNameTheTestAndTheKey) {
  struct Case {
    std::string text;
    std::vector<std::string> said;  // every piece must be in the message
  };
  const std::vector<Case> cases = {
      {head + "[[test]]\nname = \"a\"\nexpected = \"1\"\n", {"t.toml:5", "test 'a'", "unknown key 'expected'"}},
      {head + "[[test]]\nname = \"a\"\nexpect = \"1\"\nexpect_contains = \"1\"\n",
       {"test 'a'", "more than one of expect"}},
      {head + "[[test]]\nname = \"a\"\nvisibility = \"secret\"\n", {"test 'a'", "'visibility'", "secret"}},
      {head + "[[test]]\nname = \"a\"\noutcome = \"crash\"\n", {"test 'a'", "'outcome'"}},
      {head + "[[test]]\nname = \"a\"\nexpect_regex = \"(\"\n", {"test 'a'", "'expect_regex' is no pattern"}},
      {head + "[[test]]\nname = \"a\"\ncall = \"f()\"\nmain = \"main()\"\n", {"test 'a'", "'call' and 'main'"}},
      {head + "[[test]]\nname = \"a\"\npoints = \"2\"\n", {"test 'a'", "'points' must be a number"}},
      {head + "[[test]]\nname = \"a\"\nset = { n = 4294967296 }\n", {"test 'a'", "fit in 32 bits"}},
      {head + "[[test]]\nname = \"a\"\nbudget = -1\n", {"test 'a'", "'budget'"}},
      {head + "[[test]]\nname = \"a\"\nschedules = \"sometimes\"\n", {"t.toml:5", "test 'a'", "'schedules'", "sometimes"}},
      {head + "[[test]]\nname = \"a\"\nschedules = \"random:0\"\n", {"test 'a'", "'schedules'"}},
      {head + "[[test]]\nname = \"a\"\nschedules = \"random:\"\n", {"test 'a'", "'schedules'"}},
      {head + "[[test]]\nname = \"a\"\nschedules = \"random:010\"\n", {"test 'a'", "'schedules'"}},
      {head + "[[test]]\nname = \"a\"\nschedules = \"random:100001\"\n", {"test 'a'", "'schedules'"}},
      {head + "[[test]]\nname = \"a\"\nschedules = \"random:5 \"\n", {"test 'a'", "'schedules'"}},
      {head + "[[test]]\nname = \"a\"\nschedules = 3\n", {"test 'a'", "'schedules' must be a string"}},
      {head + "[[test]]\nname = \"a\"\npoints = 0.0005\n", {"t.toml:5", "'points' has more than three decimals"}},
      {head + "[[test]]\nname = \"a\"\npoints = 1.2345\n", {"'points' has more than three decimals"}},
      {"[assignment]\nfile = \"g.vn\"\nwarning_points = 0.1234\n[[test]]\nname = \"a\"\n",
       {"[assignment]", "'warning_points' has more than three decimals"}},
      {head + "[[test]]\nexpect = \"1\"\n", {"test 1", "needs a 'name'"}},
      {head + "[[test]]\nname = \"a\"\n[[test]]\nname = \"a\"\n", {"two tests are named 'a'"}},
      {head + "limits = 5\n[[test]]\nname = \"a\"\n", {"[assignment]", "unknown key 'limits'"}},
      {"[assignment]\nlimit = 5\n[[test]]\nname = \"a\"\n", {"[assignment]", "'file'"}},
      {head, {"no [[test]]"}},
      {head + "[[test]]\nname = \"a\"\n[tests]\n", {"unknown key 'tests'"}},
      {head + "[[test]\n", {"t.toml:3"}},
  };
  for (const Case& c : cases) {
    try {
      grader::parsetestfile(c.text, "t.toml");
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const TestFileError& e) {
      for (const std::string& piece : c.said)
        EXPECT_NE(std::string(e.what()).find(piece), std::string::npos) << e.what();
    }
  }
}

TEST(TestFile, PointsAreWholeThousandths) {
  struct Case {
    std::string points;
    grader::Points thousandths;
  };
  const std::vector<Case> cases = {
      {"0", 0}, {"3", 3000}, {"0.001", 1}, {"1.999", 1999}, {"0.005", 5}, {"2.5", 2500}, {"0.1", 100},
      {"1e-3", 1}, {"123456.789", 123456789},
  };
  for (const Case& c : cases) {
    const auto a = grader::parsetestfile(head + "[[test]]\nname = \"a\"\npoints = " + c.points + "\n", "t.toml");
    EXPECT_EQ(a.tests[0].points, c.thousandths) << c.points;
  }
  // A sum of decimals is exact: ten tests of 0.1 make 1.
  std::string ten = head;
  for (int k = 0; k < 10; ++k) ten += "[[test]]\nname = \"t" + std::to_string(k) + "\"\npoints = 0.1\n";
  EXPECT_EQ(grader::parsetestfile(ten, "t.toml").maxscore(), 1000);
}

TEST(TestFile, PointsPrintWithTheFewestDecimalsThatShowThem) {
  const std::vector<std::pair<grader::Points, std::string>> cases = {
      {0, "0"}, {1, "0.001"}, {5, "0.005"}, {10, "0.01"}, {1500, "1.5"}, {1999, "1.999"}, {2000, "2"}, {11000, "11"},
      {-2500, "-2.5"}};
  for (const auto& [points, text] : cases) EXPECT_EQ(grader::pointstext(points), text) << points;
}

// The line of the test file where a test's main source begins, so that compile's line in it
// becomes a line of the file.
TEST(TestFile, TheMainsLinesAreTheFilesLines) {
  const auto a = grader::parsetestfile(head + R"t(
[[test]]
name = "multi-line"
main = """
main()
  print(1)
"""

[[test]]
name = "literal, on the quotes' line"
main = '''main()
  print(2)
'''

[[test]]
name = "escapes"
main = "main()\n  print(3)\n"

[[test]]
name = "call"
call = "f(1)"
)t",
                                       "t.toml");
  EXPECT_EQ(a.tests[0].line, 4);
  EXPECT_EQ(a.tests[0].mainline, 7);
  EXPECT_EQ(a.tests[1].mainline, 13);
  EXPECT_EQ(a.tests[2].mainline, 0);
  EXPECT_EQ(a.tests[3].mainline, 22);  // the generated main's line 2, the call, is the file's 23
  const std::string published = head + "[[test]]\nname = \"a\"\nvisibility = \"after_published\"\n";
  EXPECT_EQ(grader::parsetestfile(published, "t.toml").tests[0].visibility, Visibility::after_published);
}

}  // namespace
