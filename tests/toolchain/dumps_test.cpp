// The dumps of vorn run, printed in-process after a run: both cores' registers by name,
// memory as numbers and characters, a compiled program's globals by name; and what the
// dumps say of a program that has no globals by name.
#include <gtest/gtest.h>

#include <string>

#include "capture.hpp"
#include "dumps.hpp"
#include "run/session.hpp"

namespace {

// Builds and runs a program to its end, as vorn run does before it prints the dumps.
struct Ran {
  toolchain::Program program;
  toolchain::Session session;
};
Ran ran(const std::string& name, const std::string& text) {
  Ran r{toolchain::build(name, *toolchain::kindof(name), text), toolchain::Session()};
  EXPECT_EQ(r.program.failed, toolchain::Stage::none) << r.program.compiled.text << r.program.assembled.messages;
  EXPECT_TRUE(r.session.load(r.program.object));
  r.session.start({});
  r.session.finish();
  return r;
}

std::string dumps(const vorn::Dumps& a, const Ran& r) {
  Capture err;
  vorn::printdumps(a, r.program, r.session, err.file());
  return err.text();
}

// From 5000 on, total takes one word, a takes 5001 to 5020 and name takes 5021 to 5023. name[2] is
// never assigned and is expected to show as 0.
const std::string globals =
    "total, a[20], name[3]\n"
    "\n"
    "main()\n"
    "  i = 0\n"
    "  while (i < 20)\n"
    "    a[i] = i * i\n"
    "    i = i + 1\n"
    "  total = 1234567\n"
    "  name[0] = 72\n"
    "  name[1] = 105\n";

TEST(Dumps, GlobalsByNameWithTheirAddressesAndValues) {
  vorn::Dumps a;
  a.globals = true;
  EXPECT_EQ(dumps(a, ran("g.vn", globals)),
            "globals:\n"
            "  total     5000  1234567\n"
            "  a[20]     5001  0 1 4 9 16 25 36 49 64 81 100 121 144 169 196 225 ... 4 more (--dump-mem 5001-5020)\n"
            "  name[3]   5021  72 105 0\n");
  const std::string none = "main()\n  print(1)\n";
  EXPECT_EQ(dumps(a, ran("n.vn", none)), "globals: none\n");
  EXPECT_EQ(dumps(a, ran("n.s", ".symbol\n.code 100\n trap r0 #0\n.data 5000\n.end\n")),
            "globals: none; only a compiled source has globals by name (--dump-mem shows memory)\n");
}

TEST(Dumps, MemoryAsNumbersAndCharactersEightWordsARow) {
  vorn::Dumps a;
  a.mem = std::make_pair(5019, 5029);
  EXPECT_EQ(dumps(a, ran("g.vn", globals)),
            "memory 5019 to 5029:\n"
            "  5019  324 361  72 105   0   0   0   0  ..Hi....\n"
            "  5027    0   0   0                      ...\n");
  a.mem = std::make_pair(19999, 19999);
  EXPECT_EQ(dumps(a, ran("g.vn", globals)), "memory 19999 to 19999:\n  19999  0  .\n");
}

TEST(Dumps, BothCoresRegistersByName) {
  // Core 0 sets r1, r27 and r30 and starts core 1, which sets r31 and r29.
  const std::string twocores =
      ".symbol\n.code 100\n"
      "  mov r1 #-5\n  mov r27 #7\n  mov r30 #10500\n  trap r0 #15\n  trap r0 #0\n"
      ":one mov r31 #31\n  mov r29 #123\n  trap r0 #0\n"
      ".data 20\n  one\n.end\n";
  vorn::Dumps a;
  a.regs = true;
  EXPECT_EQ(dumps(a, ran("two.s", twocores)),
            "registers of core 0: pc 105, 5 instructions executed\n"
            "  r1        -5  r2         0  r3         0  r4         0\n"
            "  r5         0  r6         0  r7         0  r8         0\n"
            "  r9         0  r10        0  r11        0  r12        0\n"
            "  r13        0  r14        0  r15        0  r16        0\n"
            "  r17        0  r18        0  r19        0  r20        0\n"
            "  r21        0  r22        0  r23        0  r24        0\n"
            "  r25        0  r26        0  rads       7  retval     0\n"
            "  sp         0  fp     10500  r31        0\n"
            "registers of core 1: pc 108, 3 instructions executed\n"
            "  r1         0  r2         0  r3         0  r4         0\n"
            "  r5         0  r6         0  r7         0  r8         0\n"
            "  r9         0  r10        0  r11        0  r12        0\n"
            "  r13        0  r14        0  r15        0  r16        0\n"
            "  r17        0  r18        0  r19        0  r20        0\n"
            "  r21        0  r22        0  r23        0  r24        0\n"
            "  r25        0  r26        0  rads       0  retval     0\n"
            "  sp       123  fp         0  r31       31\n");
}

TEST(Dumps, EachDumpAskedForInTurnAndNoneUnasked) {
  const Ran p = ran("g.vn", globals);
  EXPECT_EQ(dumps(vorn::Dumps{}, p), "");
  vorn::Dumps a;
  a.regs = true;
  a.mem = std::make_pair(5000, 5000);
  a.globals = true;
  const std::string all = dumps(a, p);
  const std::size_t regs = all.find("registers of core 0");
  const std::size_t mem = all.find("memory 5000 to 5000:\n  5000  1234567  .\n");
  const std::size_t glob = all.find("globals:\n");
  EXPECT_EQ(regs, 0u);
  EXPECT_NE(mem, std::string::npos);
  EXPECT_GT(glob, mem);
}

}  // namespace
