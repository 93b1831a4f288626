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
)t",
                                       "t.toml");
  EXPECT_EQ(a.file, "gcd.vn");
  EXPECT_EQ(a.limit, 10000);
  EXPECT_EQ(a.warningpoints, 0);
  // Fatal on a mismatch, since the lines below index both tests.
  ASSERT_EQ(a.tests.size(), 2u);
  const auto& p = a.tests[0];
  EXPECT_EQ(p.points, 1);
  EXPECT_EQ(p.visibility, Visibility::visible);
  EXPECT_EQ(p.outcome, Outcome::stopped);
  EXPECT_EQ(p.match, Match::exact);
  EXPECT_EQ(p.expected, "12\n");
  // With neither call nor main given, mainsource() is empty too.
  EXPECT_FALSE(p.budget || p.call || p.main || p.mainsource());
  const auto& t = a.tests[1];
  EXPECT_EQ(t.points, 2.5);
  EXPECT_EQ(t.visibility, Visibility::after_due_date);
  EXPECT_EQ(t.match, Match::regex);
  EXPECT_EQ(t.outcome, Outcome::fault);
  EXPECT_EQ(t.budget, 300);
  // A call is wrapped in a main that prints its value and a line feed.
  EXPECT_EQ(t.mainsource(), "main()\n  print(f(1), \"\\n\")\n");
  // A single number is stored as a list of one word, the same shape as an array.
  EXPECT_EQ(t.set.at("n"), grader::Words{10});
  EXPECT_EQ(t.set.at("v"), (grader::Words{1, 2, 3}));
  EXPECT_EQ(t.check.at("total"), grader::Words{-55});
  // 1 by default plus 2.5; a test hidden until the due date still counts.
  EXPECT_EQ(a.maxscore(), 3.5);
}

TEST(TestFile, MistakesNameTheTestAndTheKey) {
  struct Case {
    std::string text;
    std::vector<std::string> said;  // every piece must be in the message
  };
  // 4294967296 is 2 to the 32nd, one more than 32 bits hold. A test without a name is reported by
  // its position, counted from 1.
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
      {head + "[[test]]\nexpect = \"1\"\n", {"test 1", "needs a 'name'"}},
      {head + "[[test]]\nname = \"a\"\n[[test]]\nname = \"a\"\n", {"two tests are named 'a'"}},
      {head + "limits = 5\n[[test]]\nname = \"a\"\n", {"[assignment]", "unknown key 'limits'"}},
      {"[assignment]\nlimit = 5\n[[test]]\nname = \"a\"\n", {"[assignment]", "'file'"}},
      {head, {"no [[test]]"}},
      {head + "[[test]]\nname = \"a\"\n[tests]\n", {"unknown key 'tests'"}},
      {head + "[[test]\n", {"t.toml:3"}},
  };
  for (const Case& c : cases) {
    // A text wrongly accepted is recorded without ending the loop, so the remaining cases still
    // run.
    try {
      grader::parsetestfile(c.text, "t.toml");
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const TestFileError& e) {
      for (const std::string& piece : c.said)
        EXPECT_NE(std::string(e.what()).find(piece), std::string::npos) << e.what();
    }
  }
}

}  // namespace
