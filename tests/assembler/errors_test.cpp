// Every message of the assembler in the form it is printed, with the order of its checks.
#include <gtest/gtest.h>

#include <string>

#include "assemble.hpp"

namespace {

struct Case {
  std::string text;
  std::string out;
};

// EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the source text
// tells which one failed. Status 1 and an empty object are fixed here, so only programs that must
// fail belong in these tables.
void expectall(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    const Assembly a = assemble(c->text);
    EXPECT_EQ(a.out, c->out) << c->text;
    EXPECT_EQ(a.status, 1) << c->text;
    EXPECT_EQ(a.object, "") << c->text;
  }
}

const std::string s = ".symbol .code 0 ";  // the start of a program with an empty symbol section
const std::string name31(31, 'n');
// One character over the limit: too long after .symbol or a prefix such as ":", yet in the place
// of an op it is merely an undefined op.
const std::string name32(32, 'n');
// Messages show the token after the reader has put it in upper case, so lower-case input needs
// this form in the expected text.
const std::string upper32(32, 'N');

TEST(Errors, WhileReadingTheSections) {
  // Where two checks could fire, the expected message fixes which comes first. With .data 19999
  // the word 1 fills the last address and the next falls on 20000: 99999999999 is then reported
  // for its address, but after .data 0 as a number out of range. At the end of input the symbol is
  // empty and the line is the last one read, 0 for an empty text.
  const Case cases[] = {
      {"", "line 0 error: unexpected end of file symbol \n"},
      {"\n; nothing\n\n", "line 3 error: unexpected end of file symbol \n"},
      {"code 0", "line 1 error: expect .symbol symbol CODE\n"},
      {".symbolx", "line 1 error: expect .symbol symbol .SYMBOLX\n"},
      {".symbol\nx\n", "line 2 error: unexpected end of file symbol \n"},
      {".symbol x y", "line 1 error: expect number symbol Y\n"},
      {".symbol x 2147483648", "line 1 error: number out of range symbol 2147483648\n"},
      {".symbol x -2147483649", "line 1 error: number out of range symbol -2147483649\n"},
      {".symbol x 1\nx 2", "line 2 error: duplicate symbol symbol X\n"},
      {".symbol R1 5", "line 1 error: duplicate symbol symbol R1\n"},
      {".symbol nop 5", "line 1 error: duplicate symbol symbol NOP\n"},
      {".symbol " + name32 + " 5", "line 1 error: name too long symbol " + upper32 + "\n"},
      {".symbol .code", "line 1 error: unexpected end of file symbol \n"},
      {".symbol .code start", "line 1 error: expect number symbol START\n"},
      {".symbol .code 5000", "line 1 error: code address out of range symbol 5000\n"},
      {".symbol .code -1", "line 1 error: code address out of range symbol -1\n"},
      {s + "ld r1 5", "line 1 error: unexpected end of file symbol \n"},
      {s + ".data", "line 1 error: unexpected end of file symbol \n"},
      {s + ".data x", "line 1 error: expect number symbol X\n"},
      {s + ".data 20000 .end", "line 1 error: data address out of range symbol 20000\n"},
      {s + ".data -1 .end", "line 1 error: data address out of range symbol -1\n"},
      {s + ".data 19999 1 2 .end", "line 1 error: data address out of range symbol 2\n"},
      {s + ".data 19999 1 99999999999 .end", "line 1 error: data address out of range symbol 99999999999\n"},
      {s + ".data 0 99999999999 .end", "line 1 error: number out of range symbol 99999999999\n"},
      {s + ".data 0 " + name32 + " .end", "line 1 error: name too long symbol " + upper32 + "\n"},
      {s + ".data 0\n1\n2\n\n", "line 4 error: unexpected end of file symbol \n"},
  };
  expectall(std::begin(cases), std::end(cases));
}

// A register operand needs its value at once and gets no fix-up: LATER fails in "add r1 r2 later"
// although the label follows. The value must lie from 0 to 31, whether it comes from a number, a
// symbol or a label; :l at .code 100 makes "mov l r1" fail with 100.
TEST(Errors, InStatements) {
  // The checks on an op run in a fixed order. A word that is not predefined is an "undefined op",
  // even one the program defined itself; next comes the address, at most 4999; a predefined name
  // that starts no statement, such as NOP or R2, is an "undefine op" last. So after a trap at
  // 4999, FOO gets the first message and NOP the one for the address.
  const Case cases[] = {
      {s + ":a :a", "line 1 error: duplicate label symbol :A\n"},
      {".symbol k 3 .code 0 :k", "line 1 error: duplicate label symbol :K\n"},
      {s + ":r5", "line 1 error: duplicate label symbol :R5\n"},
      {s + ":", "line 1 error: empty name symbol :\n"},
      {s + ":" + name32, "line 1 error: name too long symbol :" + upper32 + "\n"},
      {s + "foo", "line 1 error: undefined op symbol FOO\n"},
      {s + "add;", "line 1 error: undefined op symbol ADD;\n"},  // a joined semicolon is no comment
      {".symbol k 1 .code 0 k", "line 1 error: undefined op symbol K\n"},
      {s + "jmp x x", "line 1 error: undefined op symbol X\n"},
      {s + name32, "line 1 error: undefined op symbol " + upper32 + "\n"},
      {s + "nop", "line 1 error: undefine op symbol NOP\n"},
      {s + "Nop r1", "line 1 error: undefine op symbol NOP\n"},
      {s + "r2 r1 r1", "line 1 error: undefine op symbol R2\n"},
      {".symbol .code 4999 trap r0 #0\ntrap r0 #0", "line 2 error: code address out of range symbol TRAP\n"},
      {".symbol .code 4999 trap r0 #0 nop", "line 1 error: code address out of range symbol NOP\n"},
      {".symbol .code 4999 trap r0 #0 foo", "line 1 error: undefined op symbol FOO\n"},
      {s + "ld #1 x", "line 1 error: expect register symbol #1\n"},
      {s + "ld :a x", "line 1 error: expect register symbol :A\n"},
      {s + "ld @a x", "line 1 error: expect register symbol @A\n"},
      {s + "ld +a x", "line 1 error: expect register symbol +A\n"},
      {s + "mov # r1", "line 1 error: expect register symbol #\n"},
      {s + "ld r1 @a #b", "line 1 error: expect register symbol #B\n"},
      {s + "ld r1 +r2 @b", "line 1 error: expect register symbol @B\n"},
      {s + "push r1 :b", "line 1 error: expect register symbol :B\n"},
      {s + "jmp #5", "line 1 error: expect ads symbol #5\n"},
      {s + "jal r1 :x", "line 1 error: expect ads symbol :X\n"},
      {s + "jt r1 @x", "line 1 error: expect ads symbol @X\n"},
      {s + "jf r1 +x", "line 1 error: expect ads symbol +X\n"},
      {s + "trap r0 0", "line 1 error: expect constant symbol 0\n"},
      {s + "trap r0 @0", "line 1 error: expect constant symbol @0\n"},
      {s + "mov r1 #", "line 1 error: empty name symbol #\n"},
      {s + "trap r1 #", "line 1 error: empty name symbol #\n"},
      {s + "ld r1 @ r2", "line 1 error: empty name symbol @\n"},
      {s + "ld r1 + r2", "line 1 error: empty name symbol +\n"},
      {s + "mov r1 #" + name32, "line 1 error: name too long symbol #" + upper32 + "\n"},
      {s + "mov r1 #2147483648", "line 1 error: number out of range symbol #2147483648\n"},
      {s + "add r1 r2 later :later", "line 1 error: undefine symbol symbol LATER\n"},
      {s + "ld later x", "line 1 error: undefine symbol symbol LATER\n"},
      {s + "ld r1 @0 later", "line 1 error: undefine symbol symbol LATER\n"},
      {s + "ld r1 +later r2", "line 1 error: undefine symbol symbol +LATER\n"},
      {s + "st r1 +r2 later", "line 1 error: undefine symbol symbol LATER\n"},
      {s + "push later r1", "line 1 error: undefine symbol symbol LATER\n"},
      {s + "ld 32 x", "line 1 error: register out of range symbol 32\n"},
      {s + "ld -1 x", "line 1 error: register out of range symbol -1\n"},
      {s + "add r1 r2 32", "line 1 error: register out of range symbol 32\n"},
      {s + "add r1 40 r2", "line 1 error: register out of range symbol 40\n"},
      {s + "ld r1 @0 32", "line 1 error: register out of range symbol 32\n"},
      {s + "ld r1 +32 r1", "line 1 error: register out of range symbol +32\n"},
      {s + "ld r1 +r1 32", "line 1 error: register out of range symbol 32\n"},
      {s + "pop r1 99", "line 1 error: register out of range symbol 99\n"},
      {".symbol big 32 .code 0 mov r1 big", "line 1 error: register out of range symbol BIG\n"},
      {".symbol .code 100 :l mov l r1", "line 1 error: register out of range symbol L\n"},
      {s + "mov r1 r2", "line 1 error: unexpected end of file symbol \n"},
      {s + "ret\n", "line 1 error: unexpected end of file symbol \n"},
  };
  expectall(std::begin(cases), std::end(cases));
}

TEST(Errors, AtTheLimitsOfNames) {
  // 31 characters fit a name; a lone minus sign is the number 0, a "+5" a name.
  const std::string label31 = std::string(30, 'n') + "l";
  // The run fails only in pass two, which shows that both long names got through the reading. They
  // differ in their 31st character alone, so a table that kept 30 would report a duplicate label
  // instead.
  const Assembly a = assemble(".symbol " + name31 + " - .code 0 :" + label31 + " jmp " + label31 + " mov r1 #" +
                              name31 + " .data 0 +5 .end");
  // The data word +5 is the name without a value; read as a number it would leave nothing to
  // report.
  EXPECT_EQ(a.out, "error: undefined symbol\n");
}

// These messages carry no line number: a statement's unresolved operand is reported by its name, a
// data word without any. The word -2147483648 is in range as a number but equals the mark for a
// missing value, so it is reported like the data word GHOST.
TEST(Errors, InPassTwo) {
  const Case cases[] = {
      {s + "jmp nowhere .data 0 .end", "NOWHERE error: undefine symbol\n"},
      {s + "mov r1 #Ghost .data 0 .end", "GHOST error: undefine symbol\n"},
      {s + ".data 0 ghost .end", "error: undefined symbol\n"},
      {s + ".data 0 1 -2147483648 .end", "error: undefined symbol\n"},
      // Every fix-up is filled before the first data word is resolved.
      {s + "jmp later .data 0 ghost .end", "LATER error: undefine symbol\n"},
  };
  expectall(std::begin(cases), std::end(cases));
}

TEST(Errors, AfterALongFirstLineTheCountIncludesItsPieces) {
  const Assembly a = assemble(".symbol" + std::string(200, ' ') + "\nx y");
  EXPECT_EQ(a.out, "line 3 error: expect number symbol Y\n");
}

}  // namespace
