// Whole programs: the listing beside the object file.
#include <gtest/gtest.h>

#include <string>

#include "assemble.hpp"

namespace {

TEST(Program, TheStartOfEveryCompiledProgram) {
  // A label takes no address: four statements from 100 on put main at 104, which the listing shows
  // for both :main and st, and the jal read before the label still gets 104 in the object file.
  // The 6 after 100 counts the statements without the label.
  const Assembly a = assemble(
      ".symbol\nfp 30\nsp 29\nretval 28\nrads 27\n"
      ".code 100\nmov fp #10500\nmov sp #10000\njal rads main\ntrap r0 #0\n"
      ":main\nst rads @0 fp\nret rads\n.data 5000\n.end\n");
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.object,
            "586417,\n100, 6,\n15, 30, 0, 10500,\n15, 29, 0, 10000,\n7, 27, 0, 104,\n51, 0, 0, 0,\n"
            "4, 27, 30, 0,\n50, 27, 0, 0,\n5000, 0,\n0\n");
  EXPECT_EQ(a.listing,
            "100: mov fp #10500\n101: mov sp #10000\n102: jal rads main\n103: trap r0 #0\n"
            "104: :main\n104: st rads @0 fp\n105: ret rads\n");
}

TEST(Program, ListsEveryStatementWithTheLineItBeginsOn) {
  struct Case {
    const char* what;
    std::string code;  // between ".code 10" and ".data"
    std::string listing;
  };
  // A colon, 30 letters and 168 spaces come to 199 characters, one full piece, so "ld r1 5" starts
  // the next.
  const std::string a199(199, 'a');
  const Case cases[] = {
      {"one statement per line", "\nld r1 5\nst r1 6\n", "10: ld r1 5\n11: st r1 6\n"},
      {"several on one line", "\n:top mov r1 #1 mov r2 #2\n",
       "10: :top mov r1 #1 mov r2 #2\n10: :top mov r1 #1 mov r2 #2\n11: :top mov r1 #1 mov r2 #2\n"},
      {"a statement over several lines", "\nadd r1\n  r2\n\n; c\n  #3\nret r1\n", "10: add r1\n11: ret r1\n"},
      {"comments, blank lines and symbol lines are not listed", " ; x\n\n\tMov R1 #1 ; Keep Case\n",
       "10: \tMov R1 #1 ; Keep Case\n"},
      {"a carriage return before the line feed is part of the line end", "\r\nld r1 5\r\n:x\r\n",
       "10: ld r1 5\n11: :x\n"},
      {"199-character pieces are lines of their own", "\n:" + a199.substr(0, 30) + std::string(168, ' ') + "ld r1 5\n",
       // The first piece has no line end of its own, so its entry runs into the next.
       "10: :" + a199.substr(0, 30) + std::string(168, ' ') + "10: ld r1 5\n"},
  };
  for (const Case& c : cases) {
    // Each code text has to begin with white space and end with a line feed, or it would run into
    // the 10 before it or the .data after it.
    const Assembly a = assemble(".symbol k 1\n.code 10" + c.code + ".data 0\nk\n.end\n");
    EXPECT_EQ(a.out, "") << c.what;
    EXPECT_EQ(a.listing, c.listing) << c.what;
  }
}

TEST(Program, TheListingStopsAtTheStatementThatFailed) {
  const Assembly a = assemble(".symbol\n.code 0\nld r1 5\n:x\nnop\nld r2 6\n.data 0 .end\n");
  EXPECT_EQ(a.out, "line 5 error: undefine op symbol NOP\n");
  // The entry is written before the op is rejected, so nop is listed, at 1 like the label.
  EXPECT_EQ(a.listing, "0: ld r1 5\n1: :x\n1: nop\n");
  EXPECT_EQ(a.object, "");
}

TEST(Program, RunsTwiceInOneProcess) {
  const std::string text = ".symbol k 5 .code 0 :a jmp b :b jmp a .data 0 a b k .end";
  // Names left over from the first run would make K a duplicate symbol in the second, so each run
  // has to start from an emptied table.
  const Assembly first = assemble(text);
  const Assembly second = assemble(text);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(first.object, second.object);
  EXPECT_EQ(first.listing, second.listing);
}

}  // namespace
