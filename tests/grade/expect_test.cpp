// The comparisons of output: exact, trimmed, contained and the regular expression's full
// match, and the message that shows the first line where a failed comparison parts.
#include <gtest/gtest.h>

#include "expect.hpp"

namespace {

using grader::Match;

grader::Test test(Match m, std::string expected) {
  grader::Test t;
  t.match = m;
  t.expected = std::move(expected);
  return t;
}

TEST(Expect, EachComparisonOnTheOutputsThatPassAndFail) {
  struct Case {
    Match match;
    std::string expected;
    std::string output;
    bool passes;
  };
  const std::vector<Case> cases = {
      {Match::exact, "1\n2\n", "1\n2\n", true},
      {Match::exact, "1\n2\n", "1\n2", false},
      {Match::exact, "1\n2\n", "1 \n2\n", false},
      {Match::trimmed, "1\n2", "1  \n2\t\n\n\n", true},
      {Match::trimmed, "1\n\n2\n", "1\n2\n", false},  // only trailing empty lines go
      {Match::trimmed, " 1\n", "1\n", false},         // leading blanks stay
      {Match::contains, "<b>", "a<b>c", true},
      {Match::contains, "<b>", "a<c", false},
      {Match::regex, "[0-9]+\n", "42\n", true},
      {Match::regex, "[0-9]+", "42\n", false},  // the whole output must match
      {Match::regex, "a.b", "a\nb", false},     // . takes no line end
      {Match::regex, "(?s)a.b", "a\nb", true},
      {Match::none, "", "anything", true},
  };
  for (const Case& c : cases) {
    const std::string why = grader::mismatch(test(c.match, c.expected), c.output);
    EXPECT_EQ(why.empty(), c.passes) << c.expected << " / " << c.output << ": " << why;
  }
}

TEST(Expect, TheMessageShowsTheFirstLineThatDiffers) {
  EXPECT_EQ(grader::mismatch(test(Match::exact, "a\nb\nc\n"), "a\nx\nc\n"),
            "the output differs: line 2: expected \"b\", got \"x\"");
  EXPECT_EQ(grader::mismatch(test(Match::exact, "a\nb\n"), "a\n"),
            "the output differs: line 2: expected \"b\", the output ends before it");
  EXPECT_EQ(grader::mismatch(test(Match::exact, "a\n"), "a\nz\n"),
            "the output differs: line 2: \"z\" after the expected output");
  EXPECT_EQ(grader::mismatch(test(Match::exact, "a\n"), "a"), "the output differs: the output lacks the last line end");
}

}  // namespace
