// The machine explained: every mnemonic in every operand form the assembler knows, assembled,
// run and explained from its step, with its values; the same without values; what lives at
// an address of a compiled program; what a source line became.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "build/codeindex.hpp"
#include "build/language.hpp"
#include "debug/explain.hpp"
#include "isa.hpp"

namespace {

struct Case {
  const char* statement;  // the statement explained, after r1 = 4, r2 = 5000, r3 = 2, sp = 10000
  const char* valued;     // words its step's explanation holds
  const char* plain;      // words its explanation without a step holds
};

// clang-format off
const std::vector<Case> cases = {
    {"ld r1 5000",      "loads 7 from word 5000 into r1",                     "loads word 5000 into r1"},
    {"ld r1 @1 r2",     "loads 9 from word 5001 (r2 5000 + 1) into r1",       "loads the word at r2 + 1 into r1"},
    {"ld r1 +r2 r3",    "loads 11 from word 5002 (r2 5000 + r3 2) into r1",   "loads the word at r2 + r3 into r1"},
    {"st r1 5000",      "stores 4 (r1) into word 5000",                       "stores r1 into word 5000"},
    {"st r1 @1 r2",     "stores 4 (r1) into word 5001 (r2 5000 + 1)",         "stores r1 into the word at r2 + 1"},
    {"st r1 +r2 r3",    "stores 4 (r1) into word 5002 (r2 5000 + r3 2)",      "stores r1 into the word at r2 + r3"},
    {"mov r1 #9",       "sets r1 to 9",                                       "sets r1 to 9"},
    {"mov r1 r3",       "copies 2 (r3) into r1",                              "copies r3 into r1"},
    {"jmp next",        "jumps to",                                           "jumps to"},
    {"jal rads next",   "rads = ",                                            "the address to return to"},
    {"ret r3",          "returns to 2, the address in r3",                    "returns to the address in r3"},
    {"jt r1 next",      "r1 is 4: jumps to",                                  "when r1 is not 0"},
    {"jf r1 next",      "r1 is 4: goes on to",                                "when r1 is 0"},
    {"add r1 r1 r3",    "r1 = 4 (r1) + 2 (r3) = 6",                           "r1 = r1 + r3"},
    {"add r1 r1 #5",    "r1 = 4 (r1) + 5 = 9",                                "r1 = r1 + 5"},
    {"sub r1 r1 r3",    "r1 = 4 (r1) - 2 (r3) = 2",                           "r1 = r1 - r3"},
    {"sub r1 r1 #5",    "r1 = 4 (r1) - 5 = -1",                               "r1 = r1 - 5"},
    {"mul r1 r1 r3",    "r1 = 4 (r1) * 2 (r3) = 8",                           "r1 = r1 * r3"},
    {"mul r1 r1 #5",    "r1 = 4 (r1) * 5 = 20",                               "r1 = r1 * 5"},
    {"div r1 r1 r3",    "r1 = 4 (r1) / 2 (r3) = 2 (the quotient",             "r1 = r1 / r3"},
    {"div r1 r1 #3",    "r1 = 4 (r1) / 3 = 1 (the quotient",                  "r1 = r1 / 3"},
    {"and r1 r1 r3",    "r1 = 4 (r1) & 2 (r3) = 0",                           "r1 = r1 & r3"},
    {"and r1 r1 #5",    "r1 = 4 (r1) & 5 = 4",                                "r1 = r1 & 5"},
    {"or r1 r1 r3",     "r1 = 4 (r1) | 2 (r3) = 6",                           "r1 = r1 | r3"},
    {"or r1 r1 #1",     "r1 = 4 (r1) | 1 = 5",                                "r1 = r1 | 1"},
    {"xor r1 r1 r3",    "r1 = 4 (r1) ^ 2 (r3) = 6",                           "r1 = r1 ^ r3"},
    {"xor r1 r1 #5",    "r1 = 4 (r1) ^ 5 = 1",                                "r1 = r1 ^ 5"},
    {"eq r1 r1 r3",     "r1 = 1 if 4 (r1) == 2 (r3), else 0 = 0",             "r1 = 1 if r1 == r3, else 0"},
    {"eq r1 r1 #4",     "r1 = 1 if 4 (r1) == 4, else 0 = 1",                  "r1 = 1 if r1 == 4, else 0"},
    {"ne r1 r1 r3",     "r1 = 1 if 4 (r1) != 2 (r3), else 0 = 1",             "r1 = 1 if r1 != r3, else 0"},
    {"ne r1 r1 #4",     "r1 = 1 if 4 (r1) != 4, else 0 = 0",                  "r1 = 1 if r1 != 4, else 0"},
    {"lt r1 r1 r3",     "r1 = 1 if 4 (r1) < 2 (r3), else 0 = 0",              "r1 = 1 if r1 < r3, else 0"},
    {"lt r1 r1 #5",     "r1 = 1 if 4 (r1) < 5, else 0 = 1",                   "r1 = 1 if r1 < 5, else 0"},
    {"le r1 r1 r3",     "r1 = 1 if 4 (r1) <= 2 (r3), else 0 = 0",             "r1 = 1 if r1 <= r3, else 0"},
    {"le r1 r1 #4",     "r1 = 1 if 4 (r1) <= 4, else 0 = 1",                  "r1 = 1 if r1 <= 4, else 0"},
    {"gt r1 r1 r3",     "r1 = 1 if 4 (r1) > 2 (r3), else 0 = 1",              "r1 = 1 if r1 > r3, else 0"},
    {"gt r1 r1 #4",     "r1 = 1 if 4 (r1) > 4, else 0 = 0",                   "r1 = 1 if r1 > 4, else 0"},
    {"ge r1 r1 r3",     "r1 = 1 if 4 (r1) >= 2 (r3), else 0 = 1",             "r1 = 1 if r1 >= r3, else 0"},
    {"ge r1 r1 #5",     "r1 = 1 if 4 (r1) >= 5, else 0 = 0",                  "r1 = 1 if r1 >= 5, else 0"},
    {"shl r1 r1 r3",    "r1 = 4 (r1) << 2 (r3) = 16",                         "r1 = r1 << r3"},
    {"shl r1 r1 #1",    "r1 = 4 (r1) << 1 = 8",                               "r1 = r1 << 1"},
    {"shr r1 r1 r3",    "r1 = 4 (r1) >> 2 (r3) = 1",                          "r1 = r1 >> r3"},
    {"shr r1 r1 #1",    "r1 = 4 (r1) >> 1 = 2",                               "r1 = r1 >> 1"},
    {"mod r1 r1 r3",    "is no instruction",                                  "is no instruction"},
    {"mod r1 r1 #3",    "is no instruction",                                  "is no instruction"},
    {"trap r1 #0",      "stops this core",                                    "stops this core"},
    {"trap r1 #1",      "prints 4 (r1) as a decimal number",                  "prints r1 as a decimal number"},
    {"trap r1 #2",      "prints the character whose code is 4 (r1)",          "prints the character whose code is r1"},
    {"trap r2 #3",      "prints the string that starts at word 5000 (r2)",    "prints the string that starts at word r2"},
    {"trap r1 #14",     "hands out 4 (r1) words of the heap: rads = 15000",   "hands out r1 words of the heap"},
    {"trap r1 #15",     "starts core 1 at the address in word 20",            "starts core 1"},
    {"trap r1 #7",      "does nothing: there is no trap 7",                   "there is no trap 7"},
    {"push sp r1",      "sp 10000 -> 10001, then stores 4 (r1) into word 10001 (the argument stack)", "raises sp by one"},
    {"pop sp r1",       "loads 0 from word 10000 into r1, then sp 10000 -> 9999", "loads the word sp points to into r1"},
};
// clang-format on

// The opcode a statement's word has, assembled on its own.
int opcodeof(const std::string& statement) {
  const toolchain::Program p = toolchain::build(
      "one.s", toolchain::Kind::assembly, ".symbol\n sp 29\n rads 27\n.code 100\n" + statement + "\n:next\n trap r0 #0\n.data 5000\n.end\n");
  EXPECT_EQ(p.failed, toolchain::Stage::none) << statement << ": " << p.assembled.messages;
  return isa::decode(toolchain::CodeIndex(p).loaded(100)).op;
}

TEST(Explain, EveryMnemonicInEveryFormWithItsValuesAndWithout) {
  std::set<int> explained;
  for (const Case& c : cases) {
    const std::string text = std::string(".symbol\n sp 29\n rads 27\n.code 100\n mov r1 #4\n mov r2 #5000\n mov r3 #2\n mov sp #10000\n ") +
                             c.statement + "\n:next\n trap r0 #0\n.data 5000\n 7\n 9\n 11\n.end\n";
    const toolchain::Program p = toolchain::build("case.s", toolchain::Kind::assembly, text);
    ASSERT_EQ(p.failed, toolchain::Stage::none) << c.statement << ": " << p.assembled.messages;
    const toolchain::CodeIndex index(p);
    toolchain::Session s;
    ASSERT_TRUE(s.load(p.object));
    s.start({});
    toolchain::StepRecord r;
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(s.step(&r)) << c.statement;
    ASSERT_EQ(r.pc, 104);
    const std::string valued = toolchain::explainstep(p, index, r);
    EXPECT_NE(valued.find(c.valued), std::string::npos) << c.statement << ": " << valued;
    const std::string plain = toolchain::explain(p, index, r.word, r.pc);
    EXPECT_NE(plain.find(c.plain), std::string::npos) << c.statement << ": " << plain;
    explained.insert(isa::decode(r.word).op);
  }
  // Every machine operation of every form of every mnemonic of the assembler has its case.
  for (const toolchain::MnemonicWords& m : toolchain::mnemonicwords()) {
    for (const int op : m.opcodes) EXPECT_TRUE(explained.count(op)) << m.name << " writing opcode " << op;
  }
  EXPECT_GE(explained.size(), 40u);
  EXPECT_EQ(opcodeof("mov r1 #9"), isa::opORI);
}

TEST(Explain, WhatLivesAtAnAddressOfACompiledProgram) {
  const toolchain::Program p = toolchain::build("g.vn", toolchain::Kind::source,
                                                "count, marks[5]\nf(a)\n  return a\nmain()\n  count = f(marks[2])\n");
  ASSERT_EQ(p.failed, toolchain::Stage::none);
  const toolchain::CodeIndex index(p);
  EXPECT_EQ(toolchain::whatlives(p, index, 5000), "count");
  EXPECT_EQ(toolchain::whatlives(p, index, 5003), "marks[2]");
  EXPECT_EQ(toolchain::whatlives(p, index, 20), "core 1's start address");
  EXPECT_EQ(toolchain::whatlives(p, index, 10001), "the argument stack");
  EXPECT_EQ(toolchain::whatlives(p, index, 15000), "the heap");
  EXPECT_EQ(toolchain::whatlives(p, index, 104), "code of f");
  const toolchain::FunctionCode& f = index.functioncode(index.find("f"));
  ASSERT_EQ(f.saved, 1);
  // In f's frame at fp 10503: its return address at fp, its caller's r1 saved below it.
  EXPECT_EQ(toolchain::whatlives(p, index, 10503, 10503, f.framed), "the return address in f's frame");
  EXPECT_EQ(toolchain::whatlives(p, index, 10502, 10503, f.framed), "r1 of f's caller, saved");
  const std::string line = toolchain::explainline(p, index, 3);
  EXPECT_NE(line.find("line 3 became:"), std::string::npos) << line;
  EXPECT_NE(line.find("mov r28 r1"), std::string::npos) << line;
  EXPECT_NE(line.find("locals: a in r1"), std::string::npos) << line;
  EXPECT_EQ(toolchain::explainline(p, index, 1), "");
}

}  // namespace
