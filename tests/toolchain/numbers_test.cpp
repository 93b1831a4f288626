// The one reading of numbers for the command line and the page: decimal only, a leading zero
// decimal too, hexadecimal and signs refused with words, the range checked without wrapping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/numbers.hpp"

namespace {

TEST(Numbers, DecimalOnlyInItsRange) {
  struct Case {
    std::string text;
    std::uint64_t least, most;
    std::uint64_t value;  // when error is empty
    std::string error;
  };
  const Case cases[] = {
      {"10", 0, 100, 10, ""},
      {"010", 0, 100, 10, ""},
      {"0", 0, 100, 0, ""},
      {"000", 0, 100, 0, ""},
      {"100", 0, 100, 100, ""},
      {"18446744073709551615", 0, UINT64_MAX, UINT64_MAX, ""},
      {"0018446744073709551615", 0, UINT64_MAX, UINT64_MAX, ""},
      {"101", 0, 100, 0, "101 is not a number from 0 to 100"},
      {"0", 1, 100, 0, "0 is not a number from 1 to 100"},
      {"18446744073709551616", 0, UINT64_MAX, 0, "18446744073709551616 is not a number from 0 to 18446744073709551615"},
      {"99999999999999999999999", 0, 100, 0, "99999999999999999999999 is not a number from 0 to 100"},
      {"-1", 0, 100, 0, "-1 is not a number from 0 to 100"},
      {"0x10", 0, 100, 0, "0x10 is hexadecimal: numbers are written in decimal (16 for 0x10)"},
      {"0XfF", 0, 100, 0, "0XfF is hexadecimal: numbers are written in decimal (255 for 0XfF)"},
      {"0xg", 0, 100, 0, "0xg is hexadecimal: numbers are written in decimal"},
      {"", 0, 100, 0, "no number given: give a decimal number"},
      {"+5", 0, 100, 0, "'+5' is not a decimal number"},
      {" 5", 0, 100, 0, "' 5' is not a decimal number"},
      {"5 ", 0, 100, 0, "'5 ' is not a decimal number"},
      {"1e3", 0, 10000, 0, "'1e3' is not a decimal number"},
      {"-", 0, 100, 0, "'-' is not a decimal number"},
  };
  for (const Case& c : cases) {
    const toolchain::Result<std::uint64_t> r = toolchain::parsedecimal(c.text, c.least, c.most);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.text << ": " << r.error();
      EXPECT_EQ(*r, c.value) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
    }
  }
}

TEST(Numbers, SeedsAndRanges) {
  EXPECT_EQ(*toolchain::parseseed("017"), 17u);
  EXPECT_FALSE(toolchain::parseseed("-1"));
  struct Case {
    std::string text;
    std::uint64_t first, last;
    std::string error;
  };
  const Case cases[] = {
      {"1-1000", 1, 1000, ""},
      {"010-012", 10, 12, ""},
      {"5-5", 5, 5, ""},
      {"9-3", 0, 0, "9 comes after 3"},
      {"", 0, 0, "'' is not two numbers joined by '-'"},
      {"7", 0, 0, "'7' is not two numbers joined by '-'"},
      {"-3-9", 0, 0, "no number given: give a decimal number"},
      {"1-", 0, 0, "no number given: give a decimal number"},
      {"0x1-5", 0, 0, "0x1 is hexadecimal: numbers are written in decimal (1 for 0x1)"},
      {"1-20000", 0, 0, "20000 is not a number from 0 to 19999"},
  };
  for (const Case& c : cases) {
    const auto r = toolchain::parserange(c.text, 19999);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.text << ": " << r.error();
      EXPECT_EQ(r->first, c.first) << c.text;
      EXPECT_EQ(r->second, c.last) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
    }
  }
}

}  // namespace
