/*
 * Runs whole programs through the run loop and compares everything printed, which shows how the
 * two cores take turns, how a stop or an error ends a run and where the instruction limit cuts it.
 * Core 0 begins at 100; core 1 joins when a program executes the start trap, at the address held
 * in word isa::coreOneStart, so that word is set beforehand.
 */
#include "simfixture.hpp"

namespace {

using RunLoop = SimTest;

constexpr isa::Fields stop{isa::opTRAP, 0, 0, isa::trapSTOP};
constexpr isa::Fields startone{isa::opTRAP, 0, 0, isa::trapSTARTCORE};

isa::Fields printchar(int r) { return {isa::opTRAP, r, 0, isa::trapPRINTCHAR}; }
// R0 reads 0, so the OR leaves the value itself; it has to fit the signed 16-bit imm.
isa::Fields setreg(int r, int value) { return {isa::opORI, r, 0, value}; }

TEST_F(RunLoop, FirstInstructionStopCountsOne) {
  code(100, {stop});
  EXPECT_EQ(runall(), "stop, core 0 execute 1 inst.\n");
}

TEST_F(RunLoop, CoresAlternateAndANewlyStartedCoreRunsInTheSamePass) {
  mem(isa::coreOneStart) = 200;
  code(100, {startone, setreg(1, 'a'), printchar(1), printchar(1), stop});
  code(200, {setreg(1, 'b'), printchar(1), printchar(1), stop});
  // pass 1: start / set b; 2: set a / print b; 3: print a / print b; 4: print a / stop
  EXPECT_EQ(runall(), "babastop, core 1 execute 4 inst.\nstop, core 0 execute 5 inst.\n");
}

TEST_F(RunLoop, CoreOneRunsOnAfterCoreZeroStops) {
  mem(isa::coreOneStart) = 200;
  // Core 0 stops in the second pass, before core 1 has its turn there, so both x's follow the stop
  // line.
  code(100, {startone, stop});
  code(200, {setreg(1, 'x'), printchar(1), printchar(1), stop});
  EXPECT_EQ(runall(), "stop, core 0 execute 2 inst.\nxxstop, core 1 execute 4 inst.\n");
}

TEST_F(RunLoop, EndlessLoopEndsSilentlyAfterTheLimit) {
  // JF on R0 is taken each time, so the instruction jumps to itself.
  code(100, {{isa::opJF, 0, 0, 100}});
  EXPECT_EQ(runall(), "");
  EXPECT_EQ(core().icount, vornsim::instructionLimit + 1);
}

TEST_F(RunLoop, LimitCompletesThePassForBothCores) {
  mem(isa::coreOneStart) = 200;
  code(100, {startone, {isa::opJF, 0, 0, 101}});
  code(200, {{isa::opJF, 0, 0, 200}});
  EXPECT_EQ(runall(), "");
  EXPECT_EQ(core(0).icount, vornsim::instructionLimit + 1);
  // Core 0 passes the limit first, yet core 1 still gets its turn in that pass, so the counts end
  // equal.
  EXPECT_EQ(core(1).icount, vornsim::instructionLimit + 1);
}

TEST_F(RunLoop, LimitCountsOverRestartsOfCoreOne) {
  // Core 1 restarts itself at word 20 for ever; its count is never reset.
  mem(isa::coreOneStart) = 200;
  code(100, {startone, stop});
  code(200, {{isa::opADDI, 1, 1, 1}, startone});
  EXPECT_EQ(runall(), "stop, core 0 execute 2 inst.\n");
  EXPECT_EQ(core(1).icount, vornsim::instructionLimit + 1);
  // The loop has two instructions and begins with the addition, so R1 ends as half the count,
  // rounded up.
  EXPECT_EQ(reg(1, 1), 5001);  // registers kept across restarts
}

// No code is stored, so the word at 100 is still 0.
TEST_F(RunLoop, ZeroWordAtStartIsUndefined) { EXPECT_EQ(runall(), "error: undefine op at 100\n<exit 1>"); }

TEST_F(RunLoop, ErrorOnOneCoreStopsBoth) {
  mem(isa::coreOneStart) = 200;
  code(100, {startone, setreg(1, 'a'), printchar(1), printchar(1), stop});
  code(200, {{isa::opDIVI, 1, 1, 0}});
  // Core 1 divides in the pass that started it, so core 0 never reaches its prints.
  EXPECT_EQ(runall(), "error: divide by zero at 200\n<exit 1>");
}

}  // namespace
