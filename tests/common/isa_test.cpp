#include "isa.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Isa, FieldsSitAtTheirBits) {
  // mov fp #10500 as the assembler writes it: ori r30 r0 10500.
  EXPECT_EQ(static_cast<std::uint32_t>(isa::encode(15, 30, 0, 10500)), 15u * (1u << 26) + 30u * (1u << 21) + 10500u);
  EXPECT_EQ(static_cast<std::uint32_t>(isa::encode(0, 0, 31, 0)), 31u << 16);
  EXPECT_EQ(static_cast<std::uint32_t>(isa::encode(63, 0, 0, 0)), 63u << 26);
}

TEST(Isa, ImmKeepsItsLowSixteenBitsSignExtended) {
  struct Case {
    std::int32_t written;
    int loaded;
  };
  for (const Case c : {Case{70000, 4464}, Case{40000, -25536}, Case{0xFFFF, -1}, Case{0x7FFF, 32767},
                       Case{-32768, -32768}, Case{-1, -1}, Case{65535, -1}}) {
    EXPECT_EQ(isa::decode(isa::encode(1, 2, 3, c.written)).imm, c.loaded) << c.written;
  }
}

TEST(Isa, WideFieldsRunIntoTheirLeftNeighbour) {
  // The loader does not mask op, r1 and r2: r2 = 32 sets the lowest bit of r1.
  const isa::Fields f = isa::decode(isa::encode(1, 0, 32, 0));
  EXPECT_EQ(f.r1, 1);
  EXPECT_EQ(f.r2, 0);
  EXPECT_EQ(isa::decode(isa::encode(64, 5, 0, 0)).op, 0);  // bit 32 is lost
}

TEST(Isa, DecodeReadsEveryFieldUnsignedButImm) {
  const isa::Fields f = isa::decode(static_cast<std::int32_t>(0xFFFFFFFFu));
  EXPECT_EQ(f.op, 63);
  EXPECT_EQ(f.r1, 31);
  EXPECT_EQ(f.r2, 31);
  EXPECT_EQ(f.imm, -1);
}

TEST(Isa, ImmediateOperationsMirrorRegisterOperations) {
  for (int op = isa::opADDI; op <= isa::opMODI; ++op) {
    const std::string imm{isa::opinfo(op).name};
    EXPECT_EQ(imm, std::string{isa::opinfo(op + isa::immOffset).name} + "i");
  }
  EXPECT_EQ(isa::opinfo(isa::opLD + isa::dispOffset).name, "ldd");
  EXPECT_EQ(isa::opinfo(isa::opST + isa::dispOffset).name, "std");
}

TEST(Isa, ExactlyTheUndefinedNumbersAreUndefined) {
  for (int op = 0; op < isa::opcodeCount; ++op) {
    const bool undefined = op == 0 || op == 5 || op == 6 || (op >= 25 && op <= 31) || op == 47 || op >= 54;
    EXPECT_EQ(isa::opinfo(op).defined, !undefined) << op;
    // mod and modi are undefined, yet the assembler writes them: they keep their shapes.
    const bool formless = undefined && op != isa::opMOD && op != isa::opMODI;
    EXPECT_EQ(isa::opinfo(op).shape == isa::shNONE, formless) << op;
    EXPECT_EQ(isa::opinfo(op).name.empty(), op >= 54) << op;
  }
}

}  // namespace
