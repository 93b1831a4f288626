#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "harness.hpp"
#include "output.hpp"

namespace compiler {
namespace {

TEST(Output, LinesFromTextsAndNumbers) {
  // Each line written, and held, the same: numbers at their edges, an empty piece, a text
  // that is no literal, and the longest line, an asm text of 255 characters.
  const std::string asmtext(255, 'x');
  const auto lines = [&] {
    emitline("add r", 2, " r", 1, " #", 1);
    emitline(-7, " ", 0, " ", INT32_MIN, " ", INT32_MAX, " ", 10, " ", -10);
    emitline("100%", std::string_view(), " %d");
    emitline(std::string_view("abcdef").substr(0, 3), "|tail");
    emitline(asmtext);
    emitline();
  };
  const std::string expected =
      "add r2 r1 #1\n-7 0 -2147483648 2147483647 10 -10\n100% %d\nabc|tail\n" + asmtext + "\n\n";
  EXPECT_EQ(run(lines).out, expected);
  const Result held = run([&] {
    deferon();
    lines();
    flushdefer();
  });
  EXPECT_EQ(held.out, expected);
}

TEST(Output, APieceIsCutAtTheLinesWidth) {
  std::string longer;
  for (int i = 0; longer.size() <= lineWidth + 50; ++i) longer += std::to_string(i % 10);
  const Result r = run([&] {
    startline(5);
    EXPECT_TRUE(put("ab"));
    EXPECT_FALSE(put("cde"));  // fills the line to its width exactly
    EXPECT_FALSE(put("f"));
    EXPECT_FALSE(put(12));
    endline();
    startline(3);
    EXPECT_FALSE(put(-1234));  // a number is cut like a text
    endline();
    startline(1000);
    EXPECT_FALSE(put(longer));  // no line passes lineWidth
    endline();
    emitline(longer);
  });
  const std::string cut = longer.substr(0, lineWidth) + "\n";
  EXPECT_EQ(r.out, "abcde\n-12\n" + cut + cut);
}

TEST(Output, HeldTextFollowsWhatIsWrittenWhileItIsHeld) {
  // How a function comes out: the prologue is decided after the body has been held.
  const Result r = run([] {
    emitline(":f");
    deferon();
    emitline("body ", 1);
    emitline("body ", 2);
    deferoff();
    emitline("prologue");
    flushdefer();
    emitline("epilogue");
    flushdefer();  // the held text was emptied: nothing is written twice
  });
  EXPECT_EQ(r.out, ":f\nprologue\nbody 1\nbody 2\nepilogue\n");
}

TEST(Output, FlushdeferStopsDeferring) {
  const Result r = run([] {
    deferon();
    emitline("a");
    flushdefer();
    emitline("b");
  });
  EXPECT_EQ(r.out, "a\nb\n");
}

TEST(Output, LongHeldTextArrivesWhole) {
  const Result r = run([&] {
    deferon();
    for (int i = 0; i < 2000; ++i) emitline("mov r", i % 20, " #", i);
    deferoff();
    flushdefer();
  });
  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += "mov r" + std::to_string(i % 20) + " #" + std::to_string(i) + "\n";
  EXPECT_EQ(r.out, expected);
}

TEST(Output, FailatWritesLineAndTokenDropsHeldTextAndFails) {
  const Result r = run([] {
    emitline("before");
    deferon();
    emitline("held");
    failat(7, "count", "unknown function");
  });
  EXPECT_EQ(r.out, "before\nline 7 near 'count' : unknown function\n");
  EXPECT_EQ(r.status, -1);
}

TEST(Output, FailexitWritesTheMessageAlone) {
  const Result r = run([] { failexit("lex error token length = 0"); });
  EXPECT_EQ(r.out, "lex error token length = 0\n");
  EXPECT_EQ(r.status, -1);
}

}  // namespace
}  // namespace compiler
