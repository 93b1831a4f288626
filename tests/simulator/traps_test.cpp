#include "traps.hpp"
#include "simfixture.hpp"

#include <climits>

namespace {

using Traps = SimTest;

// Executes "trap r1 #number" with R1 = argument and returns what it printed.
struct PrintCase {
  std::int32_t argument;
  int number;
  std::string printed;
};

TEST_F(Traps, PrintNumbersAndCharacters) {
  // A character is the low byte of the register: 321 = 256 + 65 prints "A", and -1 prints the byte
  // 0xff.
  const PrintCase cases[] = {
      {-5, isa::trapPRINTNUM, "-5"},  {0, isa::trapPRINTNUM, "0"},    {INT_MIN, isa::trapPRINTNUM, "-2147483648"},
      {65, isa::trapPRINTCHAR, "A"},  {321, isa::trapPRINTCHAR, "A"}, {-1, isa::trapPRINTCHAR, "\xff"},
      {10, isa::trapPRINTCHAR, "\n"},
  };
  for (const PrintCase& c : cases) {
    // printed() gives everything since the last reset, so each row needs an empty output.
    SetUp();
    reg(1) = c.argument;
    code(100, {{isa::opTRAP, 1, 0, c.number}});
    EXPECT_EQ(step(), "");
    EXPECT_EQ(printed(), c.printed) << c.argument;
  }
}

TEST_F(Traps, PrintStringStopsAtZeroAndPrintsLowBytes) {
  // The end is a word that is 0 as a whole: 256 has a zero low byte, but prints that byte and goes
  // on. The x behind the real zero is not reached.
  const std::int32_t text[] = {'h', 'i', 256, 'A' + 512, 0, 'x'};
  for (int i = 0; i < 6; ++i) mem(500 + i) = text[i];
  reg(1) = 500;
  reg(2) = 504;  // the zero word: nothing
  code(100, {{isa::opTRAP, 1, 0, isa::trapPRINTSTR}, {isa::opTRAP, 2, 0, isa::trapPRINTSTR}});
  step();
  step();
  // The length is given because the text contains a zero byte, at which a plain literal would end.
  EXPECT_EQ(printed(), std::string("hi\0A", 4));
}

TEST_F(Traps, PrintStringLeavingMemoryIsAnError) {
  mem(19998) = 'o';
  mem(19999) = 'k';
  reg(1) = 19998;
  code(100, {{isa::opTRAP, 1, 0, isa::trapPRINTSTR}});
  // The characters inside memory are printed before the error, which names the trap's address and
  // not the 20000 it ran into.
  EXPECT_EQ(step(), "okerror: address out of range at 100\n");
  SetUp();
  reg(1) = -3;
  code(100, {{isa::opTRAP, 1, 0, isa::trapPRINTSTR}});
  EXPECT_EQ(step(), "error: address out of range at 100\n");
}

TEST_F(Traps, StopPrintsTheCountIncludingItselfAndDeactivates) {
  code(100, {{isa::opADDI, 1, 0, 1},
             {isa::opADDI, 1, 0, 1},
             {isa::opADDI, 1, 0, 1},
             {isa::opADDI, 1, 0, 1},
             {isa::opTRAP, 0, 0, isa::trapSTOP}});
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(printed(), "stop, core 0 execute 5 inst.\n");
  EXPECT_FALSE(core().active);
}

TEST_F(Traps, HeapHandsOutWordsInOrderBelowTheLimit) {
  struct Request {
    std::int32_t words;
    std::int32_t result;
  };
  const Request sequence[] = {{10, 15000}, {5, 15010}, {0, 15015},  {4984, 15015},
                              {1, 0},      {0, 19999}, {-9, 19999}, {9, 19990}};
  for (const Request& r : sequence) EXPECT_EQ(vornsim::heapalloc(sim, r.words), r.result) << r.words;
}

TEST_F(Traps, HeapRefusesWhatDoesNotFitAndLeavesThePointer) {
  EXPECT_EQ(vornsim::heapalloc(sim, 5000), 0);
  EXPECT_EQ(vornsim::heapalloc(sim, INT_MAX), 0);  // no overflow in the test
  EXPECT_EQ(vornsim::heapalloc(sim, 4999), 15000);
  EXPECT_EQ(vornsim::heapalloc(sim, 1), 0);
}

TEST_F(Traps, NegativeRequestsAreGrantedAndThePointerWraps) {
  EXPECT_EQ(vornsim::heapalloc(sim, INT_MIN), 15000);
  EXPECT_EQ(sim.heapptr, 15000 + INT_MIN);
  EXPECT_EQ(vornsim::heapalloc(sim, INT_MIN), 15000 + INT_MIN);
  EXPECT_EQ(sim.heapptr, 15000);  // the 32-bit sum wrapped around
  EXPECT_EQ(vornsim::heapalloc(sim, 1), 15000);
}

TEST_F(Traps, AllocateWritesRegister27Only) {
  reg(1) = 10;
  reg(28) = 7;
  code(100, {{isa::opTRAP, 1, 0, isa::trapALLOC}});
  step();
  EXPECT_EQ(reg(27), 15000);
  EXPECT_EQ(reg(28), 7);
}

TEST_F(Traps, StartCoreOneFromWordTwentyKeepingItsState) {
  mem(isa::coreOneStart) = 300;
  // Set before the start to show that it changes only the pc and the active flag here.
  core(1).icount = 4;
  reg(9, 1) = 99;
  code(100, {{isa::opTRAP, 0, 0, isa::trapSTARTCORE}});
  step();
  EXPECT_TRUE(core(1).active);
  EXPECT_EQ(core(1).pc, 300);
  EXPECT_EQ(core(1).icount, 4);
  EXPECT_EQ(reg(9, 1), 99);
}

TEST_F(Traps, UnusedNumbersDoNothingButCount) {
  for (const int number : {4, 13, 16, -1, 32767, -32768}) {
    SetUp();
    // A value that would show up if one of these numbers printed its register.
    reg(1) = 1234;
    code(100, {{isa::opTRAP, 1, 0, number}});
    EXPECT_EQ(step(), "");
    EXPECT_EQ(printed(), "") << number;
    EXPECT_EQ(core().icount, 1);
    EXPECT_TRUE(core().active);
    EXPECT_FALSE(core(1).active);
    EXPECT_EQ(reg(27), 0);
  }
}

}  // namespace
