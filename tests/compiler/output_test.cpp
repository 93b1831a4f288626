#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "harness.hpp"
#include "lexer.hpp"
#include "output.hpp"

namespace compiler {
namespace {

TEST(Output, EmitWritesTheLineBufferUnchangedAndKeepsIt) {
  const Result r = run([] {
    emitf<"add r%d r%d #%d\n">(2, 1, 1);
    emit();
    emittext("; ");
    emittext("(return )\n");
  });
  EXPECT_EQ(r.out, "add r2 r1 #1\nadd r2 r1 #1\n; (return )\n");
}

TEST(Output, EmitfFormatsEachConversion) {
  // Each line written, and held, the same: numbers at their edges, %% and a % that starts no
  // conversion, and texts long enough to outgrow the line's buffer in the middle.
  const std::string xs(300, 'x');
  const std::string ys(300, 'y');
  const std::string zs(250, 'z');
  const auto lines = [&] {
    emitf<"add r%d r%d #%d\n">(-7, 0, 2147483647);
    emitf<"%d %d %d\n">(INT32_MIN, 10, -10);
    emitf<"100%% %x at %\n">();
    emitf<"%.*s|%s|%.*s\n">(3, "abcdef", "tail", 0, static_cast<const char*>(nullptr));
    emitf<"[%s][%.*s] %d\n">(xs.c_str(), 300, ys.c_str(), 42);
    emitf<"%s%d\n">(zs.c_str(), INT32_MIN);  // a number that no longer fits the buffer
  };
  const std::string expected = "add r-7 r0 #2147483647\n-2147483648 10 -10\n100% %x at %\nabc|tail|\n[" + xs + "][" + ys +
                               "] 42\n" + zs + "-2147483648\n";
  EXPECT_EQ(run(lines).out, expected);
  const Result held = run([&] {
    deferon();
    lines();
    EXPECT_EQ(linebuf, zs + "-2147483648\n");  // the line buffer holds the whole last line
    flushdefer();
  });
  EXPECT_EQ(held.out, expected);
}

TEST(Output, HeldTextFollowsWhatIsWrittenWhileItIsHeld) {
  // How a function comes out: the prologue is decided after the body has been held.
  const Result r = run([] {
    emittext(":f\n");
    deferon();
    emittext("body 1\n");
    emittext("body 2\n");
    deferoff();
    emittext("prologue\n");
    flushdefer();
    emittext("epilogue\n");
    flushdefer();  // the held text was emptied: nothing is written twice
  });
  EXPECT_EQ(r.out, ":f\nprologue\nbody 1\nbody 2\nepilogue\n");
}

TEST(Output, FlushdeferStopsDeferring) {
  const Result r = run([] {
    deferon();
    emittext("a\n");
    flushdefer();
    emittext("b\n");
  });
  EXPECT_EQ(r.out, "a\nb\n");
}

TEST(Output, LongPiecesAndLongHeldTextArriveWhole) {
  const std::string longline(3000, 'x');
  const Result r = run([&] {
    emitf<"%s\n">(longline.c_str());
    deferon();
    for (int i = 0; i < 2000; ++i) emittext("mov r1 #1\n");
    deferoff();
    flushdefer();
  });
  std::string expected = longline + "\n";
  for (int i = 0; i < 2000; ++i) expected += "mov r1 #1\n";
  EXPECT_EQ(r.out, expected);
}

TEST(Output, ErrexitWritesLineAndTokenDropsHeldTextAndFails) {
  const Result r = run([] {
    lineno = 7;
    tokbuf = {'c', 'o', 'u', 'n', 't', '\0'};
    emittext("before\n");
    deferon();
    emittext("held\n");
    errexit("unknown function");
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
