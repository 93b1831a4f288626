// What a submission printed, as each report holds it, a teacher's names in XML and CSV, and a
// result's round trip through the pipe from the child that graded it.
#include <gtest/gtest.h>

#include "escape.hpp"
#include "wire.hpp"

namespace {

TEST(Escape, EveryFormatKeepsTheBytesAndNoMarkup) {
  // Markup, the blanks XML keeps, control bytes, DEL, bytes above 127 and a NUL.
  const std::string printed = std::string("<script>x&'\"</script>\t\n\r\x01\x1f\x7f\xe9\xff") + '\0';
  EXPECT_EQ(grader::bytechars(printed), std::string("<script>x&'\"</script>\t\n\r\x01\x1f\x7f\xc3\xa9\xc3\xbf") + '\0');
  EXPECT_EQ(toolchain::charbytes(grader::bytechars(printed)), printed);
  EXPECT_EQ(toolchain::charbytes("\xe2\x82\xac"), std::nullopt);  // U+20AC is no byte
  EXPECT_EQ(grader::xmlbytes(printed),
            "&lt;script&gt;x&amp;&#39;&quot;&lt;/script&gt;\t\n&#13;\\x01\\x1F\x7f&#xE9;&#xFF;\\x00");
}

TEST(Escape, TheTeachersTextInXmlKeepsItsUtf8AndLosesWhatXmlForbids) {
  struct Case {
    std::string text, xml;
  };
  const std::vector<Case> cases = {
      {"d\xc3\xa9j\xc3\xa0 <vu>", "d\xc3\xa9j\xc3\xa0 &lt;vu&gt;"},
      // U+FFFE and U+FFFF, which TOML allows and XML 1.0 does not; U+FFFD, which both allow.
      {"a\xef\xbf\xbe" "b\xef\xbf\xbf" "c\xef\xbf\xbd", "a\\uFFFEb\\uFFFFc\xef\xbf\xbd"},
      {"esc\x1b[31m", "esc\\x1B[31m"},
      {"bad \xc8 byte", "bad \\xC8 byte"},
      {"\xf0\x9f\x99\x82 smile", "\xf0\x9f\x99\x82 smile"},
  };
  for (const Case& c : cases) EXPECT_EQ(grader::xmltext(c.text), c.xml) << c.text;
}

TEST(Escape, CsvCellsAreQuotedAndNeverFormulas) {
  struct Case {
    std::string text, cell;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"\n", "\"say \"\"hi\"\"\n\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) EXPECT_EQ(grader::csvcell(c.text), c.cell) << c.text;
}

TEST(Wire, AResultComesBackWholeOrNotAtAll) {
  grader::SubmissionResult s;
  s.path = "sub/a b";
  s.score = 2500;
  grader::TestResult kept;
  kept.passed = true;
  kept.score = 2500;
  kept.cause = grader::Cause::warning;
  kept.output = std::string("out\0put", 7);
  kept.truncated = true;
  kept.ending = "stopped";
  kept.instructions = {42, 7};
  kept.warnings = {"s.vn:1:1: warning: one", "s.vn:2:1: warning: two"};
  kept.seconds = 0.25;
  grader::TestResult lost;
  lost.cause = grader::Cause::missing;
  lost.message = "why\nelse";
  lost.missing = "sweep";
  s.tests = {kept, lost};
  const std::string bytes = grader::encode(s);
  const auto back = grader::decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path, s.path);
  EXPECT_EQ(back->score, 2500);
  ASSERT_EQ(back->tests.size(), 2u);
  EXPECT_EQ(back->tests[0].output, kept.output);
  EXPECT_TRUE(back->tests[0].truncated);
  EXPECT_EQ(back->tests[0].cause, grader::Cause::warning);
  EXPECT_EQ(back->tests[0].instructions, kept.instructions);
  EXPECT_EQ(back->tests[0].warnings, kept.warnings);
  EXPECT_EQ(back->tests[0].seconds, 0.25);
  EXPECT_EQ(back->tests[1].message, "why\nelse");
  EXPECT_EQ(back->tests[1].missing, "sweep");
  for (std::size_t cut = 0; cut < bytes.size(); cut += 7) EXPECT_FALSE(grader::decode(bytes.substr(0, cut))) << cut;
  EXPECT_FALSE(grader::decode(bytes + "x"));
}

}  // namespace
