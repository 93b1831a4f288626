// The traced run in-process: the code map's lines and functions for each kind of program,
// what a step printed kept apart from vornsim's own line, and counts that leave out a fetch
// outside memory as vornsim's count does.
#include <gtest/gtest.h>

#include <string>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "run/tracer.hpp"

namespace {

toolchain::Program built(const std::string& name, const std::string& text) {
  toolchain::Program p = toolchain::build(name, *toolchain::kindof(name), text);
  EXPECT_EQ(p.failed, toolchain::Stage::none) << p.compiled.text << p.assembled.messages;
  return p;
}

TEST(CodeIndex, LinesAndFunctionsOfEachKindOfProgram) {
  const toolchain::Program src = built("p.vn",
                                       "f(a)\n"             // 1
                                       "  return a + 1\n"   // 2
                                       "main()\n"           // 3
                                       "  print(f(2))\n");  // 4
  const toolchain::CodeIndex m(src);
  ASSERT_EQ(m.names().size(), 3u);
  const std::size_t f = m.find("f");
  const std::size_t main = m.find("main");
  EXPECT_NE(f, 0u);
  EXPECT_NE(main, 0u);
  EXPECT_EQ(m.find("F"), 0u);      // the language tells cases apart
  EXPECT_EQ(m.function(100), 0u);  // the start-up code
  EXPECT_EQ(m.line(100), 0);
  EXPECT_EQ(m.function(104), f);  // the first word of f
  EXPECT_EQ(m.line(104), 1);
  EXPECT_EQ(m.function(99), 0u);  // outside the code
  EXPECT_EQ(m.line(20000), 0);

  const toolchain::Program as = built("p.s",
                                      ".symbol\n"            // 1
                                      ".code 100\n"          // 2
                                      "  mov r1 #1\n"        // 3
                                      ":Start trap r1 #1\n"  // 4
                                      ":loop jmp loop\n"     // 5
                                      ".data 5000\n.end\n");
  const toolchain::CodeIndex a(as);
  EXPECT_EQ(a.line(100), 3);
  EXPECT_EQ(a.line(102), 5);
  EXPECT_EQ(a.function(100), 0u);  // before the first label
  EXPECT_EQ(a.names()[a.function(101)], "START");
  EXPECT_EQ(a.find("start"), a.function(101));  // labels as vornax reads them, in any case
  EXPECT_EQ(a.find("LOOP"), a.function(102));

  const toolchain::Program obj = built("p.obj", "586417, 100, 1, 51, 0, 0, 0, 5000, 0, 0");
  const toolchain::CodeIndex o(obj);
  EXPECT_EQ(o.names().size(), 1u);
  EXPECT_EQ(o.line(100), 0);
  EXPECT_EQ(o.find("main"), 0u);
}

TEST(Tracer, WhatAStepPrintedComesBeforeTheErrorThatEndedIt) {
  // mov r1 #19998; trap r1 #3 over the words 19998 and 19999, which are not 0: the string
  // runs out of memory after "AB".
  const toolchain::Program p = built("p.obj", "586417, 100, 2, 15, 1, 0, 19998, 51, 1, 0, 3, 19998, 2, 65, 66, 0");
  toolchain::Tracer t(p);
  ASSERT_TRUE(t.load());
  t.start({});
  toolchain::TracedStep s;
  ASSERT_TRUE(t.step(s));
  EXPECT_EQ(s.out, "");
  EXPECT_EQ(s.note, "");
  EXPECT_FALSE(s.fault);
  ASSERT_TRUE(t.step(s));
  EXPECT_EQ(s.out, "AB");
  EXPECT_EQ(s.note, "error: address out of range at 101\n");
  EXPECT_TRUE(s.fault);
  EXPECT_FALSE(s.outside);
  EXPECT_FALSE(t.step(s));
  EXPECT_EQ(t.session().status(), toolchain::runFault);
}

TEST(Tracer, AFetchOutsideMemoryIsAStepButNoInstruction) {
  const toolchain::Program p = built("p.s", ".symbol\n.code 100\n  mov r1 #1\n  jmp 25000\n.data 5000\n.end\n");
  toolchain::Tracer t(p);
  ASSERT_TRUE(t.load());
  t.start({});
  toolchain::TracedStep s;
  int steps = 0;
  while (t.step(s)) ++steps;
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(s.outside);
  EXPECT_EQ(s.record.pc, 25000);
  EXPECT_EQ(t.session().core(0).count, 2);
  const auto counts = t.functioncounts();
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].count[0], 2);
}

TEST(Tracer, FunctionsAreCountedOnEachCoreMostFirst) {
  const toolchain::Program p = built("p.s",
                                     ".symbol\n.code 100\n"
                                     "  trap r0 #15\n"
                                     ":wait mov r1 #1\n  mov r1 #2\n  mov r1 #3\n  trap r0 #0\n"
                                     ":other trap r0 #0\n"
                                     ".data 20\n  other\n.end\n");
  toolchain::Tracer t(p);
  ASSERT_TRUE(t.load());
  t.start({});
  toolchain::TracedStep s;
  while (t.step(s)) {
  }
  const auto counts = t.functioncounts();
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(t.codemap().names()[counts[0].function], "WAIT");
  EXPECT_EQ(counts[0].count, (std::array<long, 2>{4, 0}));
  EXPECT_EQ(counts[1].function, 0u);  // the trap before the first label
  EXPECT_EQ(t.codemap().names()[counts[2].function], "OTHER");
  EXPECT_EQ(counts[2].count, (std::array<long, 2>{0, 1}));
  EXPECT_EQ(t.heapused(), 0);
}

}  // namespace
