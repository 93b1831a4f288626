#include "reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "asmerror.hpp"
#include "capture.hpp"

namespace {

using vornax::as;

// Every token of a text, each followed by "@" and the line number it was read on.
std::vector<std::string> tokens(const std::string& text) {
  Capture out;
  vornax::asmreset(out.file());
  as.input = textfile(text);
  std::vector<std::string> got;
  vornax::Text t;
  while (vornax::gettoken(t)) got.push_back(std::string(t.view()) + "@" + std::to_string(as.lineno));
  std::fclose(as.input);
  return got;
}

TEST(Reader, SplitsUpperCasesAndSkipsComments) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"ld r1 @arr r2\n", {"LD@1", "R1@1", "@ARR@1", "R2@1"}},
      {"\tmov\t fp  #10500", {"MOV@1", "FP@1", "#10500@1"}},
      {"add r1 r2 r3 ; a b c\nsub", {"ADD@1", "R1@1", "R2@1", "R3@1", "SUB@2"}},
      {"; only a comment\n\n   \nx", {"X@4"}},
      {"a;b ;c ;\nd", {"A;B@1", ";C@1", "D@2"}},  // only a lone ";" is a comment
      {"ld\n;\nr1\n", {"LD@1", "R1@3"}},
      {"Loop loop LOOP \xe9z", {"LOOP@1", "LOOP@1", "LOOP@1", "\xe9Z@1"}},  // ASCII letters only
      {"a\r\nb\r\n", {"A@1", "B@2"}},
      {"a\rb c\r", {"A\rB@1", "C\r@1"}},  // a carriage return alone is an ordinary character
      {std::string("a\0b c", 5), {std::string("A\0B@1", 5), "C@1"}},  // a zero byte is a character
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.text;
}

TEST(Reader, ReadsLongLinesInPiecesOf199Characters) {
  const std::string a198(198, 'a');
  // 198 characters and the line end fit one piece, also when the line ends in CR LF.
  EXPECT_EQ(tokens(a198 + "\nb"), (std::vector<std::string>{std::string(198, 'A') + "@1", "B@2"}));
  EXPECT_EQ(tokens(a198 + "\r\nb"), (std::vector<std::string>{std::string(198, 'A') + "@1", "B@2"}));
  // One more character pushes the line end into a piece, and a line, of its own.
  EXPECT_EQ(tokens(a198 + "a\nb"), (std::vector<std::string>{std::string(199, 'A') + "@1", "B@3"}));
  // A token that straddles the end of a piece is split in two.
  EXPECT_EQ(tokens(std::string(197, ' ') + "xyz q"), (std::vector<std::string>{"XY@1", "Z@2", "Q@2"}));
}

// Every token of a file, with its line number and the piece it was read from.
std::vector<std::string> readings(std::FILE* file) {
  Capture out;
  vornax::asmreset(out.file());
  as.input = file;
  std::vector<std::string> got;
  vornax::Text t;
  while (vornax::gettoken(t)) {
    got.push_back(std::string(t.view()) + "@" + std::to_string(as.lineno) + " " + std::string(as.linecopy.view()));
  }
  return got;
}

TEST(Reader, ARegularFileAndAStreamAreReadAlike) {
  // One reader serves regular files and streams: the pieces must be the same, across the
  // ends of the stream's 4096-character buffer too.
  std::string lines;
  while (lines.size() < 9000) lines += " add r1 r2 r3\r\n ld r4 x ; note\n mov\rr1 r2\n";
  const std::string sources[] = {
      lines,
      std::string(198, 'a') + "\r\n" + lines,             // CR LF after a full piece
      std::string(197, 'a') + "\rx\n" + lines,            // a CR in the last place of a piece
      std::string(300, 'b') + "\r\r\n" + lines,           // CR CR LF after a long line
      std::string(4095, ' ') + "\r\nz " + lines,          // CR LF across the end of a block
      std::string(4094, ' ') + "q\rw\n" + lines,          // a CR alone at the end of a block
      std::string(4100, ' ') + std::string("a\0b\r", 5),  // a NUL, and a CR at the very end
  };
  for (const std::string& source : sources) {
    std::FILE* regular = textfile(source);
    std::FILE* stream = fmemopen(const_cast<char*>(source.data()), source.size(), "r");
    ASSERT_NE(stream, nullptr);
    const std::vector<std::string> fromfile = readings(regular);
    EXPECT_GT(fromfile.size(), 0u);
    EXPECT_EQ(fromfile, readings(stream)) << source.substr(0, 20);
    std::fclose(regular);
    std::fclose(stream);
  }
}

TEST(Reader, KeepsTheLineAsRead) {
  Capture out;
  vornax::asmreset(out.file());
  as.input = textfile("first\r\n\n  Mixed Case ; note\r\nlast");
  vornax::Text t;
  ASSERT_TRUE(vornax::gettoken(t));
  EXPECT_EQ(as.linecopy.view(), "first\n");
  ASSERT_TRUE(vornax::gettoken(t));
  EXPECT_EQ(t.view(), "MIXED");
  EXPECT_EQ(as.linecopy.view(), "  Mixed Case ; note\n");
  EXPECT_EQ(as.lineno, 3);
  ASSERT_TRUE(vornax::gettoken(t));
  ASSERT_TRUE(vornax::gettoken(t));
  EXPECT_EQ(as.linecopy.view(), "last");
  EXPECT_FALSE(vornax::gettoken(t));
  EXPECT_EQ(as.linecopy.view(), "last");  // the end of input leaves the last line and its number
  EXPECT_EQ(as.lineno, 4);
  std::fclose(as.input);
}

TEST(Reader, NumbersAndTheirRange) {
  struct Case {
    const char* text;
    bool number;
    bool inrange;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", true, true, 0},
      {"-", true, true, 0},
      {"", true, true, 0},
      {"-0", true, true, 0},
      {"007", true, true, 7},
      {"-42", true, true, -42},
      {"2147483647", true, true, 2147483647},
      {"-2147483648", true, true, INT32_MIN},
      {"0000000000000000000000000000012", true, true, 12},
      {"2147483648", true, false, 0},
      {"-2147483649", true, false, 0},
      {"99999999999999999999999", true, false, 0},
      {"+5", false, false, 0},
      {"1a", false, false, 0},
      {"--1", false, false, 0},
      {"1-", false, false, 0},
      {"#5", false, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vornax::isnumber(c.text), c.number) << c.text;
    if (!c.number) continue;
    std::int32_t value = 0;
    EXPECT_EQ(vornax::numbervalue(c.text, value), c.inrange) << c.text;
    if (c.inrange) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(Reader, AReadErrorIsReportedNotTakenForTheEnd) {
  Capture out;
  vornax::asmreset(out.file());
  std::FILE* writeonly = std::fopen("/dev/null", "w");
  as.input = writeonly;
  as.pass = 1;
  vornax::Text t;
  EXPECT_THROW(vornax::gettoken(t), vornax::Exit);
  EXPECT_EQ(out.text(), "line 0 error: input file not found symbol \n");
  std::fclose(writeonly);
}

}  // namespace
