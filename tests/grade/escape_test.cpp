// What a submission printed, as each report holds it, and a result's round trip through the
// pipe from the child that graded it.
#include <gtest/gtest.h>

#include "escape.hpp"
#include "wire.hpp"

namespace {

TEST(Escape, EveryFormatKeepsTheBytesAndNoMarkup) {
  // Markup, the blanks XML keeps, control bytes, DEL, bytes above 127 and a NUL.
  const std::string printed = std::string("<script>x&'\"</script>\t\n\r\x01\x1f\x7f\xe9\xff") + '\0';
  EXPECT_EQ(grader::bytechars(printed), std::string("<script>x&'\"</script>\t\n\r\x01\x1f\x7f\xc3\xa9\xc3\xbf") + '\0');
  EXPECT_EQ(grader::xmlbytes(printed),
            "&lt;script&gt;x&amp;&#39;&quot;&lt;/script&gt;\t\n&#13;\\x01\\x1F\x7f&#xE9;&#xFF;\\x00");
  // The teacher's UTF-8 stays as it is.
  EXPECT_EQ(grader::xmltext("d\xc3\xa9j\xc3\xa0 <vu>"), "d\xc3\xa9j\xc3\xa0 &lt;vu&gt;");
  EXPECT_EQ(grader::terminalbytes("a\x1b[2Jb\n\x07"), "a\\x1B[2Jb\n\\x07");
  EXPECT_EQ(grader::csvfield("plain"), "plain");
  EXPECT_EQ(grader::csvfield("a,b"), "\"a,b\"");
  EXPECT_EQ(grader::csvfield("say \"hi\"\n"), "\"say \"\"hi\"\"\n\"");
}

TEST(Wire, AResultComesBackWholeOrNotAtAll) {
  grader::SubmissionResult s;
  s.path = "sub/a b";
  s.error = "";
  s.score = 2.5;
  s.tests.push_back(grader::TestResult{true, 2.5, std::string("out\0put", 7), true, "stopped", "", 42, 1});
  s.tests.push_back(grader::TestResult{false, 0, "", false, "", "why\nelse", 0, 0});
  const std::string bytes = grader::encode(s);
  const auto back = grader::decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path, s.path);
  EXPECT_EQ(back->score, 2.5);
  ASSERT_EQ(back->tests.size(), 2u);
  EXPECT_EQ(back->tests[0].output, s.tests[0].output);
  EXPECT_TRUE(back->tests[0].truncated);
  EXPECT_EQ(back->tests[0].instructions, 42);
  EXPECT_EQ(back->tests[1].message, "why\nelse");
  for (std::size_t cut = 0; cut < bytes.size(); cut += 7) EXPECT_FALSE(grader::decode(bytes.substr(0, cut))) << cut;
  EXPECT_FALSE(grader::decode(bytes + "x"));
}

}  // namespace
