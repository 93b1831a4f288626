/*
 * Checks the symbol table at two levels. The fixture's tests work directly on the shared state
 * "as": they reset it, preload the predefined names, then enter, look up and evaluate names by
 * hand, some picked by hash to force collisions. The other tests run whole programs and judge the
 * table by the messages, the object file and the fix-ups left in "as". That state outlives a test,
 * so each one has to start from a reset.
 */
#include "symtab.hpp"

#include <gtest/gtest.h>

#include <string>

#include "assemble.hpp"
#include "mnemonics.hpp"

namespace {

using vornax::as;

class Symtab : public ::testing::Test {
 protected:
  // The preload has to come after the reset: the tests count on a table holding the 60 predefined
  // names and nothing else.
  void SetUp() override {
    vornax::asmreset(out.file());
    vornax::preload();
  }
  Capture out;
};

// A name of the form Q<n>, n from `from` on, that is not in the table and has the given
// home slot.
std::string withhome(std::size_t home, int from = 0) {
  // The loop has no upper end and stops only at a fitting name. asmlookup enters nothing, so the
  // search leaves the table as it was.
  for (int n = from;; n++) {
    std::string name = "Q";
    name += std::to_string(n);
    if (vornax::asmhash(name) == home && vornax::asmlookup(name) == nullptr) return name;
  }
}

TEST_F(Symtab, PreloadsTheMnemonicsAndTheRegisters) {
  // The registers R0 to R31 are 32 of these, which leaves 28 for the mnemonics.
  EXPECT_EQ(as.taken, 60u);
  for (const vornax::Mnemonic& m : vornax::mnemonics) {
    const vornax::AsmSymbol* s = vornax::asmlookup(m.name);
    ASSERT_NE(s, nullptr) << m.name;
    EXPECT_EQ(s->value, m.value) << m.name;
    EXPECT_EQ(s->tag, vornax::tagPredef) << m.name;
  }
  for (int r = 0; r < 32; r++) {
    std::string name = "R";
    name += std::to_string(r);
    const vornax::AsmSymbol* s = vornax::asmlookup(name);
    ASSERT_NE(s, nullptr) << r;
    EXPECT_EQ(s->value, r);
    EXPECT_EQ(s->tag, vornax::tagPredef);
  }
}

TEST_F(Symtab, FindEntersOnceLookupNeverEnters) {
  const vornax::AsmSymbol* ld = vornax::asmlookup("LD");
  const std::string name = withhome(vornax::asmhash("LD"));  // collides with LD
  EXPECT_EQ(vornax::asmlookup(name), nullptr);
  EXPECT_EQ(as.taken, 60u);
  const std::size_t slot = vornax::asmfind(name);
  const vornax::AsmSymbol& s = as.table[slot];
  EXPECT_NE(&s, ld);
  EXPECT_EQ(s.view(), name);
  EXPECT_EQ(s.tag, vornax::tagName);
  EXPECT_EQ(s.value, vornax::NOVALUE);
  EXPECT_EQ(vornax::asmfind(name), slot);
  EXPECT_EQ(vornax::asmlookup(name), &s);
  EXPECT_EQ(as.taken, 61u);
  EXPECT_EQ(vornax::asmlookup("LD"), ld);
}

TEST_F(Symtab, ProbingWrapsAroundTheEndOfTheTable) {
  const std::size_t last = vornax::tableSize - 1;
  const std::string first = withhome(last);
  // The first name is not entered yet and would be found again, so the search goes on from the
  // number after it.
  const std::string second = withhome(last, std::stoi(first.substr(1)) + 1);
  ASSERT_EQ(as.table[last].namelen, 0u);  // free after preload
  EXPECT_EQ(vornax::asmfind(first), last);
  const std::size_t slot = vornax::asmfind(second);
  EXPECT_LT(slot, last);  // the first free slot from slot 0 on
  // A namelen of 0 marks a free slot, so this shows that the probe passed over none on its way.
  for (std::size_t k = 0; k < slot; k++) EXPECT_NE(as.table[k].namelen, 0u) << k;
  EXPECT_EQ(vornax::asmlookup(second), &as.table[slot]);
  EXPECT_EQ(vornax::asmlookup(first), &as.table[last]);
}

TEST_F(Symtab, EvaloperandNumbersNamesAndForwardReferences) {
  as.loc = 123;
  vornax::asmdefine(vornax::asmfind("X"), 77, vornax::tagName);
  const auto number = vornax::evaloperand("-12");
  EXPECT_EQ(number.tag, vornax::tagNumber);
  EXPECT_EQ(number.value, -12);
  const auto named = vornax::evaloperand("X");
  EXPECT_EQ(named.tag, vornax::tagName);
  EXPECT_EQ(named.value, 77);
  const auto predef = vornax::evaloperand("ADD");
  EXPECT_EQ(predef.tag, vornax::tagName);
  EXPECT_EQ(predef.value, 32);
  EXPECT_EQ(as.nfixups, 0u);
  const auto later = vornax::evaloperand("LATER");
  EXPECT_EQ(later.tag, vornax::tagUndef);
  ASSERT_EQ(as.nfixups, 1u);
  EXPECT_EQ(as.fixups[0].addr, 123);
  EXPECT_EQ(&as.table[as.fixups[0].slot], vornax::asmlookup("LATER"));
}

TEST(SymtabLimit, Takes438NamesOfAProgramAndNoMore) {
  struct Case {
    const char* what;
    int defined;
    std::string tail;
    std::string out;
  };
  const Case cases[] = {
      {"438 defined", 438, ".code 0 .data 0 .end\n", ""},
      {"437 defined, one label", 437, ".code 0 :top jmp top .data 0 .end\n", ""},
      {"439 defined", 439, ".code 0 .data 0 .end\n",
       "line 440 error: too many symbols, increase table size\n symbol N438\n"},
      {"438 defined, a label", 438, ".code 0 :top\n.data 0 .end\n",
       "line 440 error: too many symbols, increase table size\n symbol :TOP\n"},
      {"438 defined, a forward reference", 438, ".code 0\njmp later\n.data 0 .end\n",
       "line 441 error: too many symbols, increase table size\n symbol LATER\n"},
      {"438 defined, a data name", 438, ".code 0 .data 0\nghost .end\n",
       "line 441 error: too many symbols, increase table size\n symbol GHOST\n"},
      {"438 defined, predefined names used", 438, ".code 0 ld r1 r2 .data 0 add .end\n", ""},
  };
  for (const Case& c : cases) {
    const Assembly a = assemble(withnames(c.defined, c.tail));
    EXPECT_EQ(a.out, c.out) << c.what;
    EXPECT_EQ(a.status, c.out.empty() ? 0 : 1) << c.what;
  }
}

TEST(SymtabFixups, FillForwardReferencesOnce) {
  // The first use comes before the label: a fix-up. The second follows it: the value directly.
  const Assembly a = assemble(".symbol .code 100 jmp end trap r0 #end :end jmp end .data 0 end .end");
  EXPECT_EQ(a.out, "");
  // END is 102. The jmp at 100 and the trap at 101 use it before the label and leave a fix-up
  // each; the jmp at 102 and the data word add none.
  EXPECT_EQ(as.nfixups, 2u);
  EXPECT_EQ(a.object, "586417,\n100, 3,\n9, 0, 0, 102,\n51, 0, 0, 102,\n9, 0, 0, 102,\n0, 1,\n102, \n0\n");
}

TEST(SymtabFixups, ReportTheFirstNameThatNeverGotAValue) {
  // BETA has no value either, but the run stops at the first. Both statements are listed, since
  // the failure comes only after the reading.
  const Assembly a = assemble(".symbol .code 0 jmp alpha jmp beta .data 0 .end\n");
  EXPECT_EQ(a.out, "ALPHA error: undefine symbol\n");
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.listing,
            "0: .symbol .code 0 jmp alpha jmp beta .data 0 .end\n"
            "1: .symbol .code 0 jmp alpha jmp beta .data 0 .end\n");
  EXPECT_EQ(a.object, "");
}

// The mark for a missing value is itself a number in range, and the duplicate check goes by the
// value: "x 1 x 2" is refused, "x -2147483648 x 5" is not.
TEST(SymtabFixups, NovalueLeavesANameWithoutAValue) {
  // Defined as -2147483648 the name has no value: it may be defined again...
  EXPECT_EQ(assemble(".symbol x -2147483648 x 5 .code 0 jmp x .data 0 .end").out, "");
  // ...and a use that became a fix-up never resolves.
  EXPECT_EQ(assemble(".symbol x -2147483648 .code 0 jmp x .data 0 .end").out, "X error: undefine symbol\n");
}

}  // namespace
