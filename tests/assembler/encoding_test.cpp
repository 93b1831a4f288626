// One row per statement form and operand shape, with the object line it must give.
#include <gtest/gtest.h>

#include <string>

#include "assemble.hpp"

namespace {

// The statement stands at address 100; L5 is a label defined after it, at 101.
std::string program(const std::string& statement) {
  // The fixed lines around the statement give it its operands: fp, sp, retval and rads stand for
  // register numbers, arr and x for plain values. L5 is 101 only while the statement makes exactly
  // one instruction.
  return ".symbol fp 30 sp 29 retval 28 rads 27 arr 5000 x 77\n"
         ".code 100\n" +
         statement + "\n:l5 trap r0 #0\n.data 5000 .end\n";
}

TEST(Encoding, EveryStatementFormAndOperandShape) {
  struct Case {
    const char* statement;
    // Four numbers in the order the loader reads them: op, r1, r2, imm. In a register form the
    // last one is a register number.
    const char* line;
  };
  // Two mnemonics have no op of their own and lean on register 0, which the simulator keeps at
  // zero. "mov r1 r2" is the register form of or with r0 (37, 1, 0, 2), and "jmp l5" is jf on r0
  // (9, 0, 0, 101), so its jump is always taken. Elsewhere a register form is its immediate form
  // plus 22, as add shows with 10 and 32.
  const Case cases[] = {
      {"ld r1 x", "1, 1, 0, 77,"},
      {"ld r1 l5", "1, 1, 0, 101,"},  // an absolute address may be a forward reference
      {"ld r1 @arr r2", "2, 1, 2, 5000,"},
      {"ld r1 @l5 r2", "2, 1, 2, 101,"},  // so may a displacement
      {"ld r1 @-3 fp", "2, 1, 30, -3,"},
      {"ld r1 +r2 r3", "48, 1, 2, 3,"},
      {"st r4 x", "3, 4, 0, 77,"},
      {"st r4 @0 fp", "4, 4, 30, 0,"},
      {"st retval +sp r5", "49, 28, 29, 5,"},
      {"mov fp #10500", "15, 30, 0, 10500,"},
      {"mov r1 #l5", "15, 1, 0, 101,"},
      {"mov r1 #-", "15, 1, 0, 0,"},
      {"mov r1 #70000", "15, 1, 0, 70000,"},  // written in full; the loader keeps 16 bits
      {"mov r1 #add", "15, 1, 0, 32,"},       // a predefined name is a value like any other
      {"mov r1 r2", "37, 1, 0, 2,"},
      {"jmp l5", "9, 0, 0, 101,"},
      {"jmp 7", "9, 0, 0, 7,"},
      {"jal rads l5", "7, 27, 0, 101,"},
      {"jt r1 l5", "8, 1, 0, 101,"},
      {"jf r1 100", "9, 1, 0, 100,"},
      {"ret rads", "50, 27, 0, 0,"},
      {"add r1 r2 #-1", "10, 1, 2, -1,"},
      {"ADD R1 R2 #-5", "10, 1, 2, -5,"},
      {"sub r3 r3 r4", "33, 3, 3, 4,"},
      {"add r1 r2 3", "32, 1, 2, 3,"},  // a bare number is a register
      {"mul r1 r2 #x", "12, 1, 2, 77,"},
      {"div r1 r2 r3", "35, 1, 2, 3,"},
      {"and r1 r2 #1", "14, 1, 2, 1,"},
      {"or r1 r2 r3", "37, 1, 2, 3,"},
      {"xor r1 r2 #1", "16, 1, 2, 1,"},
      {"eq r1 r2 r3", "39, 1, 2, 3,"},
      {"ne r1 r2 #1", "18, 1, 2, 1,"},
      {"lt r1 r2 r3", "41, 1, 2, 3,"},
      {"le r1 r2 #1", "20, 1, 2, 1,"},
      {"gt r1 r2 r3", "43, 1, 2, 3,"},
      {"ge r1 r2 #1", "22, 1, 2, 1,"},
      {"shl r1 r2 r3", "45, 1, 2, 3,"},
      {"shr r1 r2 #l5", "24, 1, 2, 101,"},
      {"mod r1 r2 r3", "47, 1, 2, 3,"},
      {"mod r1 r2 #3", "25, 1, 2, 3,"},
      {"trap r0 #0", "51, 0, 0, 0,"},
      {"trap r31 #l5", "51, 31, 0, 101,"},
      {"push sp r5", "52, 29, 5, 0,"},
      {"pop sp r5", "53, 29, 5, 0,"},
      {"r1 r2 x", "1, 2, 0, 77,"},               // R1 has the value of LD
      {"r6 l5", "9, 0, 0, 101,"},                // R6 that of JMP
      {"ld\nr1\n; between\nx", "1, 1, 0, 77,"},  // one statement over several lines
  };
  for (const Case& c : cases) {
    const Assembly a = assemble(program(c.statement));
    EXPECT_EQ(a.out, "") << c.statement;
    EXPECT_EQ(codeline(a.object, 0), c.line) << c.statement;
    EXPECT_EQ(codeline(a.object, 1), "51, 0, 0, 0,") << c.statement;
  }
}

// MOV takes address 100, so L is 101 both in the jump and as the second data word. The listing
// shows the label at 101 as well, because a label takes up no word.
TEST(Encoding, TheWorkedExample) {
  const Assembly a = assemble(".SYMBOL\n.CODE 100\nMOV R1 #5\n:L\nJMP L\n.DATA 5000\n7\nL\n.END\n");
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.object, "586417,\n100, 2,\n15, 1, 0, 5,\n9, 0, 0, 101,\n5000, 2,\n7, \n101, \n0\n");
  EXPECT_EQ(a.listing, "100: MOV R1 #5\n101: :L\n101: JMP L\n");
}

TEST(Encoding, SectionsAndDataWords) {
  struct Case {
    const char* what;
    const char* text;
    const char* object;
  };
  // In the second row the trap is the one instruction, so a is 0, b is 1 and pop gives its op
  // number, 53. In the third, .data and .end are defined as 5 and 6, so "ld .end .end" loads
  // register 6 from address 6; the same words still act as directives where a statement or data
  // word could begin.
  const Case cases[] = {
      {"empty sections", ".symbol .code 100 .data 5000 .end", "586417,\n100, 0,\n5000, 0,\n0\n"},
      {"data words of every kind", ".symbol k -7 .code 0 :a trap r0 #0 :b .data 19996 k b a pop .end",
       "586417,\n0, 1,\n51, 0, 0, 0,\n19996, 4,\n-7, \n1, \n0, \n53, \n0\n"},
      {"directives elsewhere are names", ".symbol .data 5 .end 6 .code 0 ld r1 .data ld .end .end .data 0 .data .end",
       "586417,\n0, 2,\n1, 1, 0, 5,\n1, 6, 0, 6,\n0, 1,\n5, \n0\n"},
      {"everything after .end is ignored", ".symbol .code 0 .data 0 .end ; @@ nop\n:: .symbol 99999999999",
       "586417,\n0, 0,\n0, 0,\n0\n"},
      {"code and data anywhere in memory", ".symbol .code 4999 trap r0 #0 :last .data 19999 last .end",
       "586417,\n4999, 1,\n51, 0, 0, 0,\n19999, 1,\n5000, \n0\n"},
  };
  for (const Case& c : cases) {
    const Assembly a = assemble(c.text);
    EXPECT_EQ(a.out, "") << c.what;
    EXPECT_EQ(a.object, c.object) << c.what;
  }
}

TEST(Encoding, TheDataListHolds999Words) {
  std::string words;
  for (int k = 0; k < 999; k++) words += std::to_string(k - 500) + "\n";
  const Assembly a = assemble(".symbol .code 0 .data 100\n" + words + ".end\n");
  EXPECT_EQ(a.out, "");
  std::string want = "586417,\n0, 0,\n100, 999,\n";
  for (int k = 0; k < 999; k++) want += std::to_string(k - 500) + ", \n";
  EXPECT_EQ(a.object, want + "0\n");
  const Assembly full = assemble(".symbol .code 0 .data 100\n" + words + "x\n.end\n");
  EXPECT_EQ(full.out, "line 1002 error: out of memory symbol .END\n");
}

}  // namespace
