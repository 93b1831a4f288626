#include "simfixture.hpp"

#include <climits>

namespace {

using Machine = SimTest;

// One row of the arithmetic table: op applied to a and b must give want. The opcode decides
// whether b travels in a register or in the instruction.
struct AluCase {
  const char* what;
  int op;
  std::int32_t a;  // R[r2]
  std::int32_t b;  // R[r3] for register forms, imm for immediate forms
  std::int32_t want;
};

// R[1] <- R[2] op b, with b in R[3] for the register forms and in imm otherwise.
TEST_F(Machine, ArithmeticLogicAndComparisons) {
  // Results are the low 32 bits read as signed: 123456789 * 1000 = 123456789000, which leaves
  // 3197704712 after 28 times 2^32 is taken off, and that reads as -1097262584. Shift counts use
  // their low five bits, so 33 shifts by 1 and -1 by 31.
  const AluCase cases[] = {
      {"add wraps", isa::opADD, INT_MAX, 1, INT_MIN},
      {"sub wraps", isa::opSUB, INT_MIN, 1, INT_MAX},
      {"mul wraps", isa::opMUL, 65536, 65536, 0},
      {"mul keeps low bits", isa::opMUL, 123456789, 1000, -1097262584},
      {"mul signs", isa::opMUL, -3, 7, -21},
      {"div truncates toward zero", isa::opDIV, -7, 2, -3},
      {"div negative divisor", isa::opDIV, 7, -2, -3},
      {"div min by -1 wraps", isa::opDIV, INT_MIN, -1, INT_MIN},
      {"and", isa::opAND, 0b1100, 0b1010, 0b1000},
      {"or", isa::opOR, 0b1100, 0b1010, 0b1110},
      {"xor", isa::opXOR, 0b1100, 0b1010, 0b0110},
      {"eq", isa::opEQ, 5, 5, 1},
      {"eq differs", isa::opEQ, 5, 6, 0},
      {"ne", isa::opNE, 5, 6, 1},
      {"lt is signed", isa::opLT, -1, 1, 1},
      {"lt other way", isa::opLT, 1, -1, 0},
      {"le equal", isa::opLE, 4, 4, 1},
      {"gt is signed", isa::opGT, 1, -1, 1},
      {"ge", isa::opGE, -5, -4, 0},
      {"shl", isa::opSHL, 3, 4, 48},
      {"shl by 32 shifts by 0", isa::opSHL, 7, 32, 7},
      {"shl by -1 shifts by 31", isa::opSHL, 1, -1, INT_MIN},
      {"shr copies the sign", isa::opSHR, -8, 1, -4},
      {"shr min by 31", isa::opSHR, INT_MIN, 31, -1},
      {"shr positive", isa::opSHR, 0x40000000, 30, 1},
      {"addi", isa::opADDI, 40, -2, 38},
      {"subi", isa::opSUBI, 40, -2, 42},
      {"muli", isa::opMULI, -6, 7, -42},
      {"divi truncates", isa::opDIVI, -7, 2, -3},
      {"andi with -1", isa::opANDI, 0x12345678, -1, 0x12345678},
      {"ori", isa::opORI, 0, 32767, 32767},
      {"xori", isa::opXORI, 1, 3, 2},
      {"eqi", isa::opEQI, -1, -1, 1},
      {"nei", isa::opNEI, -1, -1, 0},
      {"lti below", isa::opLTI, 4, 5, 1},
      {"lti equal", isa::opLTI, 5, 5, 0},
      {"lei", isa::opLEI, 5, 5, 1},
      {"gti", isa::opGTI, 0, -1, 1},
      {"gei", isa::opGEI, -2, -1, 0},
      {"shli by 33 shifts by 1", isa::opSHLI, 5, 33, 10},
      {"shri", isa::opSHRI, -100, 2, -25},
  };
  for (const AluCase& c : cases) {
    // Without a new start the pc would stand at 101 after the first row, and the instruction
    // stored at 100 would not be the one executed.
    SetUp();
    // Relies on the numbering of the opcodes: the register forms in this table are at opADD or
    // above, the immediate forms below it.
    const bool registerform = c.op >= isa::opADD;
    reg(2) = c.a;
    reg(3) = registerform ? c.b : 0;
    // The last field is the number of the third register in a register form and the operand itself
    // in an immediate form, hence 3 or c.b.
    code(100, {{c.op, 1, 2, registerform ? 3 : c.b}});
    EXPECT_EQ(step(), "") << c.what;
    EXPECT_EQ(reg(1), c.want) << c.what;
    EXPECT_EQ(core().pc, 101) << c.what;
  }
}

TEST_F(Machine, ImmIsSignExtended) {
  // 0xFFFF is -1 as a signed 16-bit imm, so 10 becomes 9; 0x7FFF has its top bit clear and stays
  // 32767, so 10 becomes 32777.
  mem(100) = isa::encode(isa::opADDI, 1, 2, 0xFFFF);
  mem(101) = isa::encode(isa::opADDI, 3, 2, 0x7FFF);
  reg(2) = 10;
  step();
  step();
  EXPECT_EQ(reg(1), 9);
  EXPECT_EQ(reg(3), 32777);
}

TEST_F(Machine, LoadsAndStores) {
  reg(5) = 4000;
  reg(6) = 3;
  reg(7) = -77;
  mem(4003) = 11;
  mem(12) = 12;
  // The order matters: the two loads from 4003 must see 11 before the last store replaces it with
  // the 3 from R6.
  code(100, {{isa::opLD, 1, 0, 12},    // R1 <- M[12]
             {isa::opLDD, 2, 5, 3},    // R2 <- M[4000 + 3]
             {isa::opLDX, 3, 5, 6},    // R3 <- M[4000 + R6]
             {isa::opST, 7, 0, 30},    // M[30] <- R7
             {isa::opSTD, 7, 5, -1},   // M[4000 - 1] <- R7
             {isa::opSTX, 6, 5, 6}});  // M[4000 + 3] <- R6
  for (int i = 0; i < 6; ++i) ASSERT_EQ(step(), "");
  EXPECT_EQ(reg(1), 12);
  EXPECT_EQ(reg(2), 11);
  EXPECT_EQ(reg(3), 11);
  EXPECT_EQ(mem(30), -77);
  EXPECT_EQ(mem(3999), -77);
  EXPECT_EQ(mem(4003), 3);
}

TEST_F(Machine, JumpsCallsAndReturns) {
  // The pc goes 100, 200, 210, 211 and back to 101. R1 stays 0 throughout, so the JF jumps and the
  // JT falls through to the RET, which takes its target from R27.
  code(100, {{isa::opJAL, 27, 0, 200}});
  code(200, {{isa::opJF, 1, 0, 210}});  // R1 is 0: taken
  code(210, {{isa::opJT, 1, 0, 300},    // not taken
             {isa::opRET, 27, 0, 0}});
  step();
  EXPECT_EQ(reg(27), 101);  // the address after the jal
  EXPECT_EQ(core().pc, 200);
  step();
  EXPECT_EQ(core().pc, 210);
  step();
  EXPECT_EQ(core().pc, 211);
  step();
  EXPECT_EQ(core().pc, 101);
}

TEST_F(Machine, JalOnRegisterZeroIsAPlainJump) {
  // The return address goes to R0, which reads 0 again afterwards, so nothing of the call remains
  // but the jump.
  code(100, {{isa::opJAL, 0, 0, 150}});
  step();
  EXPECT_EQ(core().pc, 150);
  EXPECT_EQ(reg(0), 0);
}

TEST_F(Machine, PushRaisesThenStoresAndPopLoadsThenLowers) {
  // The stack register points at the top word and the stack grows upwards: the push moves it to
  // 10001 and stores there, the pop reads 10001 and moves it back to 10000.
  reg(29) = 10000;
  reg(5) = 55;
  code(100, {{isa::opPUSH, 29, 5, 0}, {isa::opPOP, 29, 6, 0}});
  step();
  EXPECT_EQ(reg(29), 10001);
  EXPECT_EQ(mem(10001), 55);
  step();
  EXPECT_EQ(reg(6), 55);
  EXPECT_EQ(reg(29), 10000);
}

TEST_F(Machine, PopIntoItsOwnStackRegisterLowersTheLoadedValue) {
  // Shows the order inside a pop: R4 first receives the 42 from M[300] and is then lowered to 41.
  // Lowering before loading would leave 42.
  reg(4) = 300;
  mem(300) = 42;
  code(100, {{isa::opPOP, 4, 4, 0}});
  step();
  EXPECT_EQ(reg(4), 41);
}

TEST_F(Machine, PushOnRegisterZeroStoresAtOneAndLeavesZero) {
  // R0 is raised to 1 within the instruction, so the store lands in M[1]; the clearing comes after
  // that.
  reg(3) = 9;
  code(100, {{isa::opPUSH, 0, 3, 0}});
  step();
  EXPECT_EQ(mem(1), 9);
  EXPECT_EQ(reg(0), 0);
}

TEST_F(Machine, RegisterZeroIsClearedAfterEveryInstruction) {
  code(100, {{isa::opADDI, 0, 0, 5}, {isa::opADDI, 1, 0, 1}});
  step();
  EXPECT_EQ(reg(0), 0);
  step();
  EXPECT_EQ(reg(1), 1);  // reads 0, not 5
}

TEST_F(Machine, UndefinedOpcodesStopTheRunAndAreCounted) {
  for (int op = 0; op < isa::opcodeCount; ++op) {
    // The opcode table itself says which numbers are undefined, so an opcode defined later drops
    // out of this test without an edit.
    if (isa::opinfo(op).defined) continue;
    SetUp();
    code(100, {{op, 1, 2, 3}});
    EXPECT_EQ(step(), "error: undefine op at 100\n") << op;
    // The count rises even though the instruction failed.
    EXPECT_EQ(core().icount, 1) << op;
  }
}

// One failing instruction and the whole text that step() must return for it.
struct FaultCase {
  const char* what;
  isa::Fields instr;
  const char* message;
};

// R2 holds 19999, R3 holds 0 and R4 holds -1 for every case; the instruction stands at 100.
TEST_F(Machine, RunTimeErrorsNameTheInstructionAddress) {
  // Memory ends at 19999, so R2 + 1 = 20000 is the first bad address, and a push on R2 raises it
  // to just that. The last two rows fix the order of the tests: the opcode is checked before r3,
  // and r3 before the divisor.
  const FaultCase cases[] = {
      {"ld below memory", {isa::opLD, 1, 0, -1}, "error: address out of range at 100\n"},
      {"ldd past the end", {isa::opLDD, 1, 2, 1}, "error: address out of range at 100\n"},
      {"std past the end", {isa::opSTD, 1, 2, 1}, "error: address out of range at 100\n"},
      {"ldx past the end", {isa::opLDX, 1, 2, 2}, "error: address out of range at 100\n"},
      {"stx past the end", {isa::opSTX, 1, 2, 2}, "error: address out of range at 100\n"},
      {"push past the end", {isa::opPUSH, 2, 1, 0}, "error: address out of range at 100\n"},
      {"pop below memory", {isa::opPOP, 4, 1, 0}, "error: address out of range at 100\n"},
      {"div by zero", {isa::opDIV, 1, 2, 3}, "error: divide by zero at 100\n"},
      {"divi by zero", {isa::opDIVI, 1, 2, 0}, "error: divide by zero at 100\n"},
      {"r3 above 31", {isa::opADD, 1, 2, 32}, "error: bad register at 100\n"},
      {"r3 negative", {isa::opLDX, 1, 2, -1}, "error: bad register at 100\n"},
      {"bad register before divide", {isa::opDIV, 1, 2, 40}, "error: bad register at 100\n"},
      {"mod is undefined whatever r3", {isa::opMOD, 1, 2, 40}, "error: undefine op at 100\n"},
  };
  for (const FaultCase& c : cases) {
    // step() returns all that was captured since the last reset, so an earlier row's message would
    // otherwise stand in front of this one.
    SetUp();
    reg(2) = 19999;
    reg(3) = 0;
    reg(4) = -1;
    code(100, {c.instr});
    EXPECT_EQ(step(), c.message) << c.what;
  }
}

TEST_F(Machine, EffectiveAddressWrapsBeforeItIsTested) {
  // INT_MAX + 2 wraps to INT_MIN + 1: out of range, and no overflow on the way.
  reg(2) = INT_MAX;
  code(100, {{isa::opLDD, 1, 2, 2}});
  EXPECT_EQ(step(), "error: address out of range at 100\n");
  // INT_MIN + (INT_MIN + 10) wraps back into memory, at 10.
  SetUp();
  reg(2) = INT_MIN;
  reg(3) = INT_MIN + 10;
  mem(10) = 77;
  code(100, {{isa::opLDX, 1, 2, 3}});
  EXPECT_EQ(step(), "");
  EXPECT_EQ(reg(1), 77);
}

TEST_F(Machine, FetchOutsideMemoryNamesThePc) {
  code(100, {{isa::opJAL, 0, 0, -5}});
  // The jump itself succeeds; the error comes with the next fetch and names the pc, -5, rather
  // than the address of the jump.
  step();
  EXPECT_EQ(step(), "error: address out of range at -5\n");
  SetUp();
  code(100, {{isa::opRET, 1, 0, 0}});
  reg(1) = 20000;
  step();
  EXPECT_EQ(step(), "error: address out of range at 20000\n");
}

}  // namespace

namespace {

// A watched step reports the one word an instruction wrote, with the word it replaced; every
// other instruction writes none. R2 holds 300, R3 holds 4, R5 holds 77; memory 304 holds 9.
TEST_F(Machine, AWatchedStepReportsTheWordItWrote) {
  struct Case {
    const char* what;
    isa::Fields instr;
    bool wrote;
    vornsim::MemWrite write;
  };
  const Case cases[] = {
      {"st", {isa::opST, 5, 0, 304}, true, {304, 9, 77}}, {"std", {isa::opSTD, 5, 2, 4}, true, {304, 9, 77}},
      {"stx", {isa::opSTX, 5, 2, 3}, true, {304, 9, 77}}, {"push", {isa::opPUSH, 2, 5, 0}, true, {301, 0, 77}},
      {"ld", {isa::opLD, 1, 0, 304}, false, {}},          {"pop", {isa::opPOP, 2, 1, 0}, false, {}},
      {"add", {isa::opADD, 1, 2, 3}, false, {}},          {"trap", {isa::opTRAP, 5, 0, isa::trapPRINTNUM}, false, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    reg(2) = 300;
    reg(3) = 4;
    reg(5) = 77;
    mem(304) = 9;
    code(100, {c.instr});
    vornsim::MemWrite w{};
    EXPECT_EQ(vornsim::executewatched(sim, 0, w), c.wrote) << c.what;
    if (c.wrote) {
      EXPECT_EQ(w.addr, c.write.addr) << c.what;
      EXPECT_EQ(w.old, c.write.old) << c.what;
      EXPECT_EQ(w.value, c.write.value) << c.what;
    }
  }
}

// The program's own output goes to one sink, the stop lines and messages to the other; the
// last run-time error is kept with its address.
TEST(MachineSinks, ProgramOutputAndMessagesGoApart) {
  static vornsim::Machine sim;
  Capture out;
  Capture notes;
  vornsim::resetmachine(sim, out.file(), notes.file());
  vornsim::startstate(sim);
  sim.core[0].active = true;
  auto& mem = sim.mem;
  mem[100] = isa::encode(isa::opORI, 1, 0, 'v');
  mem[101] = isa::encode(isa::opTRAP, 1, 0, isa::trapPRINTCHAR);
  mem[102] = isa::encode(isa::opDIVI, 1, 1, 0);
  EXPECT_THROW(vornsim::run(sim), vornsim::Exit);
  EXPECT_EQ(out.text(), "v");
  EXPECT_EQ(notes.text(), "error: divide by zero at 102\n");
  EXPECT_STREQ(sim.error.text, "divide by zero");
  EXPECT_EQ(sim.error.at, 102);
  vornsim::resetmachine(sim, out.file());
  EXPECT_EQ(sim.error.text, nullptr);
}

}  // namespace
