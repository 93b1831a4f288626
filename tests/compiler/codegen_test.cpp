/*
 * Compiles small sources in process and compares the assembly that comes back, character for
 * character, with the expected text. Table rows go through compiletext, which resets the compiler
 * for each source, so every row counts labels and global addresses from the same start. bodyof
 * narrows the output that functionof finds to the code between prologue and exit label, which lets
 * most tables leave the frame code to the Functions test. Failing sources are judged by how their
 * output ends and by the status the error exit carried. The last test skips the parser and hands
 * trees straight to genex.
 */
#include <gtest/gtest.h>

#include <string>

#include "cells.hpp"
#include "codegen.hpp"
#include "harness.hpp"
#include "lexer.hpp"

namespace compiler {
namespace {

// Zero or negative times gives an empty string.
std::string repeat(const std::string& text, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += text;
  return s;
}

// The text of one function as the compiler writes it, from its label (with the
// "; function" line before it) to its ret line; the whole output if it is missing.
std::string functionof(const std::string& out, const std::string& name) {
  // The newlines on both sides make the name match a whole label line, so looking for f does not
  // stop at a longer label such as :f2 or at "jal rads f".
  std::size_t start = out.find("\n:" + name + "\n");
  if (start == std::string::npos) return "no function " + name + " in:\n" + out;
  ++start;
  const std::size_t before = out.rfind("; function\n", start);
  // "; function\n" is 11 characters long. rfind may land on the line of an earlier function, so
  // the match counts only if it ends exactly where this label begins. The interrupt function has
  // no such line, and its text then starts at the label.
  if (before != std::string::npos && before + 11 == start) start = before;
  // This finds both "ret rads" and the "ret r31" of interrupt. Because ret must open the line,
  // "mov retval" does not end the function early.
  const std::size_t ret = out.find("\nret r", start);
  if (ret == std::string::npos) return out.substr(start);
  // The end is the newline that closes the ret line, and the + 1 keeps that newline in the result.
  return out.substr(start, out.find('\n', ret + 1) + 1 - start);
}

// The held text of a function: its parameter pops and body, between the prologue's
// "st rads @0 fp" and the exit label.
std::string bodyof(const std::string& out, const std::string& name) {
  const std::string fn = functionof(out, name);
  const std::size_t start = fn.find("st rads @0 fp\n");
  const std::size_t exit = fn.rfind("\nld rads @0 fp\n");
  // A function without a frame, such as an interrupt without locals, comes back whole. So does the
  // "no function" text, which makes the failed comparison show the compiler's full output.
  if (start == std::string::npos || exit == std::string::npos) return fn;
  // exit is the newline that closes the exit label's line, so the search back from exit - 1 finds
  // the newline just before that label.
  const std::size_t label = fn.rfind('\n', exit - 1);
  // "st rads @0 fp\n" is 14 characters long. For an empty body, label is the prologue's own last
  // newline, at start + 13, so the length comes out as 0.
  return fn.substr(start + 14, label + 1 - (start + 14));
}

// One source and the text expected for one of its functions. The source may define helpers that
// are not compared.
struct BodyCase {
  const char* what;
  std::string source;
  const char* function;
  std::string body;  // the held text of that function
};

// N is deduced from the array, so a row can be added to a table without updating a count.
template <std::size_t N>
void expectbodies(const BodyCase (&cases)[N]) {
  for (const BodyCase& c : cases) {
    const Result r = compiletext(c.source);
    // The checks are EXPECT and not ASSERT, so one failing row does not hide the results of the
    // rows after it.
    EXPECT_EQ(r.status, 0) << c.what << ":\n" << r.out;
    EXPECT_EQ(bodyof(r.out, c.function), c.body) << c.what;
  }
}

// Locals sit in r1 upwards in order of declaration and temporaries start above them. Parameters
// are popped last first, since the caller pushed them left to right. Register numbers show the
// order of allocation: in x = a + b * 2, a is loaded into r1, r2 is set aside for the sum, then b
// takes r3 and the product r4. A change in that order breaks many rows even if the code still
// computes the same value.
TEST(Codegen, Expressions) {
  // Globals are laid out from address 5000 in order of declaration, so with a[3], s, p the address
  // of s is 5003. The && and || rows turn each operand into 0 or 1 by comparing it with r0, and
  // jump past the right operand when the left one settles the result.
  const BodyCase cases[] = {
      {"a number as right operand is an immediate", "f(x)\n  return x + 1\n", "f",
       "pop sp r1\n; (return (+ #1 1 ))\nadd r2 r1 #1\nmov retval r2\njmp L101\n"},
      {"a number as left operand takes a register", "f(x)\n  return 1 + x\n", "f",
       "pop sp r1\n; (return (+ 1 #1 ))\nmov r2 #1\nadd r3 r2 r1\nmov retval r3\njmp L101\n"},
      {"the sum's register is taken before its right operand", "x, a, b\nf()\n  x = a + b * 2\n", "f",
       "; (= x (+ a (* b 2 )))\nld r1 a\nld r3 b\nmul r4 r3 #2\nadd r2 r1 r4\nst r2 x\n"},
      {"every infix instruction", "y\nf(a, b)\n  y = a * b / a - b + (a == b) != (a < b) <= (a > b) >= (a << b >> 2)\n",
       "f",
       "pop sp r2\npop sp r1\n"
       "; (= y (>= (<= (!= (+ (- (/ (* #1 #2 )#1 )#2 )(== #1 #2 ))(< #1 #2 ))(> #1 #2 ))(>> (<< #1 #2 )2 )))\n"
       "mul r3 r1 r2\ndiv r4 r3 r1\nsub r3 r4 r2\neq r5 r1 r2\nadd r4 r3 r5\nlt r5 r1 r2\nne r3 r4 r5\n"
       "gt r5 r1 r2\nle r4 r3 r5\nshl r5 r1 r2\nshr r6 r5 #2\nge r3 r4 r6\nst r3 y\n"},
      {"a global array's element", "a[4]\nf(i)\n  return a[i]\n", "f",
       "pop sp r1\n; (return (vec a #1 ))\nld r2 @a r1\nmov retval r2\njmp L101\n"},
      {"an element through a local pointer", "f(p, i)\n  return p[i]\n", "f",
       "pop sp r2\npop sp r1\n; (return (vec #1 #2 ))\nld r3 +r1 r2\nmov retval r3\njmp L101\n"},
      {"the element register is taken before the index", "a[4]\nf(i)\n  return a[i + 1]\n", "f",
       "pop sp r1\n; (return (vec a (+ #1 1 )))\nadd r3 r1 #1\nld r2 @a r3\nmov retval r2\njmp L101\n"},
      {"the address of an element", "a[4], p\nf()\n  p = &a[2]\n", "f",
       "; (= p (& (vec a 2 )))\nmov r1 #5000\nmov r2 #2\nadd r1 r1 r2\nst r1 p\n"},
      {"the address of an element through a local pointer", "f(q, i)\n  return &q[i]\n", "f",
       "pop sp r2\npop sp r1\n; (return (& (vec #1 #2 )))\nadd r3 r1 r2\nmov retval r3\njmp L101\n"},
      {"the address of a scalar", "a[3], s, p\nf()\n  p = &s\n", "f", "; (= p (& s ))\nmov r1 #5003\nst r1 p\n"},
      {"a global array's name loads its first word", "a[3]\nf()\n  return a\n", "f",
       "; (return a )\nld r1 a\nmov retval r1\njmp L101\n"},
      {"and: the right operand is skipped when the left decides", "a, b, y\nf()\n  y = a && b\n", "f",
       "; (= y (&& a b ))\nld r2 a\nne r1 r2 r0\njf r1 L102\nld r2 b\nne r1 r2 r0\n:L102\nst r1 y\n"},
      {"or, with a label inside the left operand numbered first", "a, b, y\nf()\n  y = (a || b) || a\n", "f",
       "; (= y (|| (|| a b )a ))\nld r3 a\nne r2 r3 r0\njt r2 L102\nld r3 b\nne r2 r3 r0\n:L102\n"
       "ne r1 r2 r0\njt r1 L103\nld r2 a\nne r1 r2 r0\n:L103\nst r1 y\n"},
      {"not leaves its operand unchanged", "f(x)\n  return !x\n", "f",
       "pop sp r1\n; (return (! #1 ))\neq r2 r1 r0\nmov retval r2\njmp L101\n"},
      {"indirection", "f(p)\n  return *p + 1\n", "f",
       "pop sp r1\n; (return (+ (* #1 )1 ))\nld r2 @0 r1\nadd r3 r2 #1\nmov retval r3\njmp L101\n"},
      {"a string has no value", "f()\n  return \"s\"\n", "f", "; (return \"s\" )\nmov retval r0\njmp L101\n"},
  };
  expectbodies(cases);
}

// A value assigned to a local normally goes through a temporary. Adding or subtracting 1 from the
// local itself is done in place by one add, with #-1 for the subtraction, while x + 2, 1 + x and z
// + 1 take the longer way. A call leaves its value in r28, the register written as retval in the
// callee, and the caller reads it from there.
TEST(Codegen, Statements) {
  // The three digits of an escape are decimal: \066 is 66, the letter B, and \200 is 200, which as
  // a signed character is 200 - 256 = -56. The while loop keeps its test at the bottom: the first
  // jmp goes to the test at L102, and the test jumps back to the body at L103. In asm, a string is
  // copied with its escapes undecoded, and an argument that is not a string writes just the
  // comment line.
  const BodyCase cases[] = {
      {"the increment form", "f(x)\n  x = x + 1\n  x = x - 1\n", "f",
       "pop sp r1\n; (= #1 (+ #1 1 ))\nadd r1 r1 #1\n; (= #1 (- #1 1 ))\nadd r1 r1 #-1\n"},
      {"not the increment form", "f(x, z)\n  x = x + 2\n  x = 1 + x\n  x = z + 1\n", "f",
       "pop sp r2\npop sp r1\n; (= #1 (+ #1 2 ))\nadd r3 r1 #2\nmov r1 r3\n; (= #1 (+ 1 #1 ))\nmov r3 #1\n"
       "add r4 r3 r1\nmov r1 r4\n; (= #1 (+ #2 1 ))\nadd r3 r2 #1\nmov r1 r3\n"},
      {"a local takes an atom directly", "g\nf(x, y)\n  x = 5\n  x = g\n  x = y\n  x = \"s\"\n", "f",
       "pop sp r2\npop sp r1\n; (= #1 5 )\nmov r1 #5\n; (= #1 g )\nld r1 g\n; (= #1 #2 )\nmov r1 r2\n"
       "; (= #1 \"s\" )\n"},
      {"stores to a global, an element and through a pointer", "g, a[2]\nf(p, i)\n  g = i\n  a[i] = 7\n  *p = i + 1\n",
       "f",
       "pop sp r2\npop sp r1\n; (= g #2 )\nst r2 g\n; (= (vec a #2 )7 )\nmov r3 #7\nst r3 @a r2\n"
       "; (= (* #1 )(+ #2 1 ))\nadd r3 r2 #1\nst r3 @0 r1\n"},
      {"a store through a local pointer's element", "f(p, i)\n  p[i] = 3\n", "f",
       "pop sp r2\npop sp r1\n; (= (vec #1 #2 )3 )\nmov r3 #3\nst r3 +r1 r2\n"},
      {"a call's value is stored from retval", "y\nadd1(a)\n  return a + 1\nmain()\n  y = add1(5)\n", "main",
       "; (= y (call add1 5 ))\n; (call add1 5 )\nmov r1 #5\npush sp r1\njal rads add1\nst r28 y\n"},
      {"arguments are pushed left to right", "g(a, b)\n  return\nf(x)\n  g(x, x * 2)\n", "f",
       "pop sp r1\n; (call g #1 (* #1 2 ))\npush sp r1\nmul r2 r1 #2\npush sp r2\njal rads g\n"},
      {"print", "f(x)\n  print(\"hi\", x)\n", "f",
       "pop sp r1\n; (print \"hi\" #1 )\nmov r2 #104\ntrap r2 #2\nmov r2 #105\ntrap r2 #2\ntrap r1 #1\n"},
      {"print decodes escapes", "f()\n  print(\"A\\066D\", \"a\\tb\")\n", "f",
       "; (print \"A\\066D\" \"a\\tb\" )\nmov r1 #65\ntrap r1 #2\nmov r1 #66\ntrap r1 #2\nmov r1 #68\ntrap r1 #2\n"
       "mov r1 #97\ntrap r1 #2\nmov r1 #9\ntrap r1 #2\nmov r1 #98\ntrap r1 #2\n"},
      {"print: characters above 127 are negative, an empty text still takes its register",
       "f(x)\n  print(\"\\200\\n\", \"\\000\", x)\n", "f",
       "pop sp r1\n; (print \"\\200\\n\" \"\\000\" #1 )\nmov r2 #-56\ntrap r2 #2\nmov r2 #10\ntrap r2 #2\ntrap r1 "
       "#1\n"},
      {"while", "f(i)\n  while (i < 10)\n    i = i + 1\n", "f",
       "pop sp r1\n; while ; (< #1 10 )\njmp L102\n:L103\n; (= #1 (+ #1 1 ))\nadd r1 r1 #1\n:L102\nlt r2 r1 #10\n"
       "jt r2 L103\n; end while\n"},
      {"if-else", "y\nf(x)\n  if (x == 0)\n    y = 1\n  else\n    y = 2\n", "f",
       "pop sp r1\n; if-else ; (== #1 0 )\neq r2 r1 #0\njf r2 L102\n; (= y 1 )\nmov r2 #1\nst r2 y\njmp L103\n:L102\n"
       "; (= y 2 )\nmov r2 #2\nst r2 y\n:L103\n"},
      {"if", "y\nf(x)\n  if (x)\n    y = x\n", "f", "pop sp r1\n; if ; #1 \njf r1 L102\n; (= y #1 )\nst r1 y\n:L102\n"},
      {"return without a value", "f()\n  return\n", "f", "; (return )\nmov retval r0\njmp L101\n"},
      {"return of a number", "f()\n  return 7\n", "f", "; (return 7 )\nmov retval #7\njmp L101\n"},
      {"syscall", "f(n)\n  syscall(14, n * 2)\n", "f", "pop sp r1\n; (sys 14 (* #1 2 ))\nmul r2 r1 #2\ntrap r2 #14\n"},
      {"a constant is its value", "def N 12\ny\nf()\n  y = N\n", "f", "; (= y 12 )\nmov r1 #12\nst r1 y\n"},
      {"inline assembly: the text unchanged, escapes and all", "asm()\nf(x)\n  asm(\"mov r5 #7 \\n\")\n  asm(x)\n", "f",
       "pop sp r1\n; asm\nmov r5 #7 \\n\n; asm\n"},
  };
  expectbodies(cases);
}

// Arguments are substituted as trees, not as values, so an argument is computed again at each use:
// sq(a + 1) holds two separate adds, in r2 and r4, before the mul. The tree comments show each
// call as it stood before its expansion. A nil operand is read from r0.
TEST(Codegen, Macros) {
  const BodyCase cases[] = {
      {"a return body gives its value, the argument in place of the parameter",
       "def sq(x) return x * x\ny\nf(a)\n  y = sq(a + 1)\n", "f",
       "pop sp r1\n; (= y (call sq (+ #1 1 )))\n; (call sq (+ #1 1 ))\nadd r2 r1 #1\nadd r4 r1 #1\nmul r3 r2 r4\n"
       "st r3 y\n"},
      {"a parameter without an argument, and a macro local, are nil", "def m(a, b) print(a, b, t)\nf(x)\n  m(x)\n", "f",
       "pop sp r1\n; (call m #1 )\n; (print #1 )\ntrap r1 #1\ntrap r0 #1\ntrap r0 #1\n"},
      {"a return in a block body returns from the caller", "def m(a)\n  print(a)\n  return a\nf(x)\n  m(x)\n", "f",
       "pop sp r1\n; (call m #1 )\n; (print #1 )\ntrap r1 #1\n; (return #1 )\nmov retval r1\njmp L101\n"},
      {"an expansion's temporary stays taken in a block", "def inc(a) return a + 1\nf(x)\n  inc(x)\n  x = x * 2\n", "f",
       "pop sp r1\n; (call inc #1 )\nadd r2 r1 #1\n; (= #1 (* #1 2 ))\nmul r3 r1 #2\nmov r1 r3\n"},
      {"after an empty statement the rest of a body is not substituted",
       "def m(a)\n  print(a)\n  ;\n  print(a)\nf(x, y)\n  m(y)\n", "f",
       "pop sp r2\npop sp r1\n; (call m #2 )\n; (print #2 )\ntrap r2 #1\n; (print #1 )\ntrap r1 #1\n"},
      {"macros expand inside macros",
       "def inc(a) return a + 1\ndef twice(a) return inc(inc(a))\nf(x)\n  return twice(x)\n", "f",
       "pop sp r1\n; (return (call twice #1 ))\n; (call twice #1 )\n; (call inc (call inc #1 ))\n; (call inc #1 )\n"
       "add r2 r1 #1\nadd r3 r2 #1\nmov retval r3\njmp L101\n"},
  };
  expectbodies(cases);
}

// Like BodyCase, but for the complete text of all functions, frame code included.
struct TextCase {
  const char* what;
  std::string source;
  std::string out;  // the functions' text: the output between the start-up code and the trailer
};

// The output between the start-up code and the trailer.
std::string functionstext(const std::string& out) {
  // The leading space ties the match to the start-up code, since the lines of a function are not
  // indented. The match is 12 characters long, which is the amount skipped below.
  const std::size_t start = out.find(" trap r0 #0\n");
  const std::size_t end = out.rfind(".data 5000\n");
  // If a marker is missing the whole output is returned, so the failed comparison shows it.
  if (start == std::string::npos || end == std::string::npos) return out;
  return out.substr(start + 12, end - start - 12);
}

// The saves stand before the body, yet their number depends on the registers the body uses, so the
// body is held back until it is complete. The frame keeps rads at @0 and each used register rN at
// @N, so its size is the highest register plus one: add1 uses r1 and r2 and moves fp by 3. An
// empty definition still uses up L101, which is why main's exit label is L102 in the second row.
TEST(Codegen, Functions) {
  const TextCase cases[] = {
      {"a function: saves, held pops and body, exit label, restores", "add1(a)\n  return a + 1\n",
       "; function\n:add1\nst r1 @1 fp\nst r2 @2 fp\nadd fp fp #3\nst rads @0 fp\npop sp r1\n; (return (+ #1 1 ))\n"
       "add r2 r1 #1\nmov retval r2\njmp L101\n:L101\nld rads @0 fp\nsub fp fp #3\nld r2 @2 fp\nld r1 @1 fp\nret "
       "rads\n"},
      {"an empty body writes nothing but takes its label; macros write nothing",
       "g(a)\ndef m(a) return a\nmain()\n  g(1)\n",
       "; function\n:main\nst r1 @1 fp\nadd fp fp #2\nst rads @0 fp\n; (call g 1 )\nmov r1 #1\npush sp r1\njal rads g\n"
       ":L102\nld rads @0 fp\nsub fp fp #2\nld r1 @1 fp\nret rads\n"},
      {"a function without registers saves only rads", "main()\n  return\n",
       "; function\n:main\nadd fp fp #1\nst rads @0 fp\n; (return )\nmov retval r0\njmp L101\n:L101\nld rads @0 fp\n"
       "sub fp fp #1\nret rads\n"},
      {"interrupt without locals: no frame, its code written directly", "y\ninterrupt()\n  y = 5\n",
       ":interrupt\n; (= y 5 )\nmov r1 #5\nst r1 y\n:L101\nret r31\n"},
      {"interrupt with locals saves its registers", "interrupt()\n  x = 1\n",
       ":interrupt\nst r1 @1 fp\nadd fp fp #2\nst rads @0 fp\n; (= #1 1 )\nmov r1 #1\n:L101\nld rads @0 fp\n"
       "sub fp fp #2\nld r1 @1 fp\nret r31\n"},
      {"an empty interrupt", "interrupt()\n", ":interrupt\n:L101\nret r31\n"},
  };
  for (const TextCase& c : cases) {
    const Result r = compiletext(c.source);
    EXPECT_EQ(r.status, 0) << c.what << ":\n" << r.out;
    EXPECT_EQ(functionstext(r.out), c.out) << c.what;
  }
}

// A minus with one operand puts r0 on the left, giving 0 - x. In the macro row the right operand
// exists in the tree but is nil, so r0 goes on the right and the result is x - 0. Mixing up the
// two forms would flip the sign.
TEST(Codegen, PrefixMinusNegates) {
  const BodyCase cases[] = {
      {"one operand: 0 - x", "f(x)\n  return -x * 2\n", "f",
       "pop sp r1\n; (return (* (- #1 )2 ))\nsub r2 r0 r1\nmul r3 r2 #2\nmov retval r3\njmp L101\n"},
      {"a subtraction missing its right operand stays binary", "def m(a, b) return a - b\nf(x)\n  return m(x)\n", "f",
       "pop sp r1\n; (return (call m #1 ))\n; (call m #1 )\nsub r2 r1 r0\nmov retval r2\njmp L101\n"},
  };
  expectbodies(cases);
}

// The remainder is x - (x / y) * y, with quotient and product both kept in the result register:
// for 7 % 3 that register holds 2, then 6, then 1. The left operand must stay intact until the
// final sub. A divisor of 40000 does not fit an immediate, so it is first built in r3 as 65536 -
// 25536.
TEST(Codegen, PercentIsTheRemainder) {
  const BodyCase cases[] = {
      {"by a number", "f(x)\n  return x % 3\n", "f",
       "pop sp r1\n; (return (% #1 3 ))\ndiv r2 r1 #3\nmul r2 r2 #3\nsub r2 r1 r2\nmov retval r2\njmp L101\n"},
      {"by a register", "f(x, y)\n  return x % y\n", "f",
       "pop sp r2\npop sp r1\n; (return (% #1 #2 ))\ndiv r3 r1 r2\nmul r3 r3 r2\nsub r3 r1 r3\nmov retval r3\njmp "
       "L101\n"},
      {"by a number beyond the immediate field", "f(x)\n  return x % 40000\n", "f",
       "pop sp r1\n; (return (% #1 40000 ))\nmov r3 #1\nshl r3 r3 #16\nadd r3 r3 #-25536\ndiv r2 r1 r3\nmul r2 r2 r3\n"
       "sub r2 r1 r2\nmov retval r2\njmp L101\n"},
  };
  expectbodies(cases);
}

// Every call overwrites r28, so a left value that comes from a call must be copied out if the
// right operand contains a call at any depth. The copy in r2 lasts because a called function saves
// and restores the registers it uses. Without a later call the value is used straight from r28. A
// store computes its value first and its index or pointer second, so there it is the value that
// gets copied.
TEST(Codegen, ACallsValueSurvivesTheNextCall) {
  const BodyCase cases[] = {
      {"the left value moves out of retval before the right call", "f(a)\n  return a\nmain()\n  print(f(1) + f(2))\n",
       "main",
       "; (print (+ (call f 1 )(call f 2 )))\n; (call f 1 )\nmov r1 #1\npush sp r1\njal rads f\nmov r2 r28\n"
       "; (call f 2 )\nmov r3 #2\npush sp r3\njal rads f\nadd r1 r2 r28\ntrap r1 #1\n"},
      {"the remainder too", "f(a)\n  return a\nmain()\n  print(f(7) % f(4))\n", "main",
       "; (print (% (call f 7 )(call f 4 )))\n; (call f 7 )\nmov r1 #7\npush sp r1\njal rads f\nmov r2 r28\n"
       "; (call f 4 )\nmov r3 #4\npush sp r3\njal rads f\ndiv r1 r2 r28\nmul r1 r1 r28\nsub r1 r2 r1\ntrap r1 #1\n"},
      {"a call deeper inside the right operand", "x\nf(a)\n  return a\nmain()\n  print(f(1) - (x + f(2)))\n", "main",
       "; (print (- (call f 1 )(+ x (call f 2 ))))\n; (call f 1 )\nmov r1 #1\npush sp r1\njal rads f\nmov r2 r28\n"
       "ld r3 x\n; (call f 2 )\nmov r5 #2\npush sp r5\njal rads f\nadd r4 r3 r28\nsub r1 r2 r4\ntrap r1 #1\n"},
      {"no copy without a later call", "x\nf(a)\n  return a\nmain()\n  print(f(1) + 2, f(1) + x)\n", "main",
       "; (print (+ (call f 1 )2 )(+ (call f 1 )x ))\n; (call f 1 )\nmov r1 #1\npush sp r1\njal rads f\n"
       "add r1 r28 #2\ntrap r1 #1\n; (call f 1 )\nmov r1 #1\npush sp r1\njal rads f\nld r2 x\nadd r1 r28 r2\n"
       "trap r1 #1\n"},
      {"an element store: the value before the index", "a[4]\nf(v)\n  return v\nmain()\n  a[f(1)] = f(2)\n", "main",
       "; (= (vec a (call f 1 ))(call f 2 ))\n; (call f 2 )\nmov r1 #2\npush sp r1\njal rads f\nmov r1 r28\n"
       "; (call f 1 )\nmov r2 #1\npush sp r2\njal rads f\nst r1 @a r28\n"},
      {"a store through a pointer: the value before the pointer",
       "def put(p, v) *p = v\nf(v)\n  return v\nmain()\n  put(f(5000), f(9))\n", "main",
       "; (call put (call f 5000 )(call f 9 ))\n; (= (* (call f 5000 ))(call f 9 ))\n; (call f 9 )\nmov r1 #9\n"
       "push sp r1\njal rads f\nmov r1 r28\n; (call f 5000 )\nmov r2 #5000\npush sp r2\njal rads f\nst r1 @0 r28\n"},
  };
  expectbodies(cases);
}

// An immediate holds -32768 to 32767. A larger number is built as a high part shifted left by 16
// plus a signed low part, so the high part goes up by one when the low half is 32768 or more:
// 100000 is 2 * 65536 - 31072, while 70000 is 65536 + 4464. For 2147483647 the high part is -32768
// and adding -1 wraps around to the wanted value. The low part is added even when it is 0, as for
// 65536.
TEST(Codegen, NumbersBeyondTheImmediateField) {
  const BodyCase cases[] = {
      {"into a local, a temporary and retval", "y\nf(x)\n  x = 100000\n  y = 70000\n  return 2147483647\n", "f",
       "pop sp r1\n; (= #1 100000 )\nmov r1 #2\nshl r1 r1 #16\nadd r1 r1 #-31072\n; (= y 70000 )\nmov r2 #1\n"
       "shl r2 r2 #16\nadd r2 r2 #4464\nst r2 y\n; (return 2147483647 )\nmov retval #-32768\n"
       "shl retval retval #16\nadd retval retval #-1\njmp L101\n"},
      {"the edges of the immediate field", "y\nf(x)\n  y = x + 32767\n  y = x - 32768\n  y = 65536\n", "f",
       "pop sp r1\n; (= y (+ #1 32767 ))\nadd r2 r1 #32767\nst r2 y\n; (= y (- #1 32768 ))\nmov r3 #1\n"
       "shl r3 r3 #16\nadd r3 r3 #-32768\nsub r2 r1 r3\nst r2 y\n; (= y 65536 )\nmov r2 #1\nshl r2 r2 #16\n"
       "add r2 r2 #0\nst r2 y\n"},
      {"a named constant", "def BIG 1000000\ny\nf()\n  y = BIG\n", "f",
       "; (= y 1000000 )\nmov r1 #15\nshl r1 r1 #16\nadd r1 r1 #16960\nst r1 y\n"},
  };
  expectbodies(cases);
}

// A comment line holds at most 198 characters before its newline. Each check also looks at what
// follows the cut, since a lost newline would pull the next instruction into the comment.
TEST(Codegen, LongCommentsAreCut) {
  const std::string text(250, 'x');
  const Result print = compiletext("f()\n  print(\"" + text + "\")\n");
  // The opening "; (print \"" takes 10 characters, which leaves 188 for the text.
  const std::string comment = "; (print \"" + text.substr(0, 188) + "\n";
  EXPECT_EQ(comment.size(), 199u);
  EXPECT_NE(print.out.find("\n" + comment + "mov r1 #120\n"), std::string::npos) << print.out;

  // The prefix of a condition counts toward the line.
  const Result cond = compiletext("a\nf()\n  if (a" + repeat(" + a", 60) + ")\n    return\n");
  // Sums group to the left, so 61 operands give 60 opening "(+ " in a row, with the innermost pair
  // a a in the middle.
  const std::string tree = "(+ " + repeat("(+ ", 59) + "a a )" + repeat("a )", 59);
  // "; if ; " takes 7 of the 198 characters, so 191 characters of the tree remain.
  const std::string line = ("; if ; " + tree).substr(0, 198) + "\n";
  EXPECT_NE(cond.out.find("\n" + line + "ld r"), std::string::npos) << cond.out;

  // A comment of 198 characters is whole; one more is cut.
  const Result fits = compiletext("f()\n  print(\"" + std::string(185, 'x') + "\")\n");
  // 10 characters of opening, 185 of text and 3 for the closing quote, space and bracket make
  // exactly 198.
  EXPECT_NE(fits.out.find("\n; (print \"" + std::string(185, 'x') + "\" )\n"), std::string::npos);
  const Result over = compiletext("f()\n  print(\"" + std::string(186, 'x') + "\")\n");
  // With one more x, the closing bracket would be character 199 and is dropped, while the quote
  // and space before it stay.
  EXPECT_NE(over.out.find("\n; (print \"" + std::string(186, 'x') + "\" \n"), std::string::npos);
}

// A source that must fail. Comparing just the end of the output also shows how much text had been
// written before the error.
struct ErrorCase {
  const char* what;
  std::string source;
  std::string tail;  // how the output ends
};

// In all these rows the reported line is one past the last line of the source, and the reported
// word is the last name, number or string text in it, not necessarily the operand at fault. Code
// held back for a function never appears, so the output stops after the label, or before it when
// there are too many locals. Interrupt without locals writes directly, so its partial code is
// visible.
TEST(Codegen, Errors) {
  // Temporaries end at r19, so nineteen locals leave none. The row with ten nested sums reaches
  // the same limit without locals: each open sum holds its left operand and its result, 20
  // registers in all.
  const std::string nineteen = "a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19";
  // One more than the 26 locals a function can have.
  const std::string twentyseven = nineteen + ", a20, a21, a22, a23, a24, a25, a26, a27";
  const ErrorCase cases[] = {
      {"the address of a local; the held text is dropped", "p\ng()\n  return\nf(x)\n  p = &x\n",
       "ret rads\n; function\n:f\n" + errline(6, "x", "illegal &local")},
      {"no temporary left above the locals", "f(" + nineteen + ")\n  return a1 + 1\n",
       ":f\n" + errline(3, "1", "out of registers")},
      {"temporaries used up", "f()\n  return " + repeat("1 + (", 10) + "1" + repeat(")", 10) + "\n",
       ":f\n" + errline(3, "1", "out of registers")},
      {"too many locals, before any of the function's text", "g()\n  return\nf(" + twentyseven + ")\n  return\n",
       "ret rads\n" + errline(5, "a27", "too many locals")},
      {"too many locals in an empty definition", "f(" + twentyseven + ")\n",
       " trap r0 #0\n" + errline(2, "a27", "too many locals")},
      {"a constant as assignment target", "def N 5\nf()\n  N = 1\n", errline(4, "1", "expect variable")},
      {"a constant indexed", "def N 5\nf(i)\n  return N[i]\n", errline(4, "i", "expect variable")},
      {"a constant's element as target", "def N 5\nf(i)\n  N[i] = 2\n", errline(4, "2", "expect variable")},
      {"an element's variable is checked after its value and index (interrupt writes directly)",
       "def N 5\ninterrupt()\n  N[1] = 2\n",
       ":interrupt\n; (= (vec 5 1 )2 )\nmov r1 #2\nmov r2 #1\n" + errline(4, "2", "expect variable")},
      {"the address of a constant", "def N 5\nf()\n  return &N\n", errline(4, "N", "expect variable")},
      {"the address of a constant's element", "def N 5\nf()\n  return &N[1]\n", errline(4, "1", "expect variable")},
      {"a number as target after expansion", "def inc(v) v = v + 1\nf()\n  inc(3)\n",
       errline(4, "3", "expect variable")},
      {"an expression as target after expansion", "def set(v) v = 0\nf(x)\n  set(x + 1)\n",
       errline(4, "1", "expect variable")},
      {"a missing argument as target", "def set(v) v = 0\nf()\n  set()\n", errline(4, "set", "expect variable")},
      {"a string indexed after expansion", "def at(v) return v[0]\nf()\n  return at(\"s\")\n",
       errline(4, "s", "expect variable")},
      {"the address of an expression after expansion", "def ad(v) return &v\nf(x)\n  return ad(x * 2)\n",
       errline(4, "2", "expect variable")},
      {"a syscall number beyond the immediate field", "f(x)\n  syscall(65536, x)\n",
       errline(3, "x", "syscall number out of range")},
  };
  for (const ErrorCase& c : cases) {
    const Result r = compiletext(c.source);
    EXPECT_EQ(r.status, -1) << c.what;
    // Without this stop, a shorter output would make the subtraction below wrap around and substr
    // throw.
    ASSERT_GE(r.out.size(), c.tail.size()) << c.what << ":\n" << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - c.tail.size()), c.tail) << c.what << ":\n" << r.out;
  }
}

// Covers the accepted side of the limits whose rejected side is in the Errors test.
TEST(Codegen, TheLargestFrames) {
  std::string formals = "a1";
  for (int i = 2; i <= 26; ++i) formals += ", " + numbered("a", i);
  // 26 locals fit below rads; the frame holds them all.
  const Result full = compiletext("f(" + formals + ")\n  return\n");
  EXPECT_EQ(full.status, 0) << full.out;
  // r26 is popped first because the last argument was pushed last. The frame is 27 words: rads and
  // 26 registers.
  EXPECT_NE(full.out.find("st r26 @26 fp\nadd fp fp #27\nst rads @0 fp\npop sp r26\n"), std::string::npos);
  // With 18 locals, r19 is the one temporary left.
  const Result last = compiletext("f(" + formals.substr(0, formals.find(", a19")) + ")\n  return a18 + 1\n");
  EXPECT_NE(last.out.find("\nadd r19 r18 #1\nmov retval r19\n"), std::string::npos) << last.out;
}

// Covers recursion in an expression, in a statement, and through two macros that call each other.
// In the third source, the empty definition b(x) introduces the name before the body of a uses it,
// and the later def makes b a macro.
TEST(Codegen, RecursiveMacrosEndInAMessage) {
  const std::string sources[] = {
      "def m(x) return m(x) + 1\nf()\n  return m(1)\n",
      "def m(x)\n  print(x)\n  m(x)\nf()\n  m(9)\n",
      "b(x)\ndef a(x) return b(x)\ndef b(x) return a(x) * 2\nf()\n  return a(1)\n",
  };
  for (const std::string& source : sources) {
    const Result r = compiletext(source);
    EXPECT_EQ(r.status, -1) << source;
    // The text starts at the colon, so the reported line and word are left unchecked.
    const std::string message = ": macro expansion too deep\n";
    ASSERT_GE(r.out.size(), message.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message) << source;
  }
}

TEST(Codegen, TheDeepestTreesTheParserBuildsCompile) {
  // Ifs nested as deep as the parser stack allows, around an expression nested as deep as
  // a line allows: still below the nesting that only macro expansion reaches.
  std::string source = "a\nf()\n";
  // Ten lines of 190 ifs make 1900 nested ifs. Each line is indented one space more than the one
  // before, so it becomes the body of the last if above it.
  for (std::size_t level = 0; level < 10; ++level) source += std::string(level + 1, ' ') + repeat("if(a)", 190) + "\n";
  source += std::string(11, ' ') + "a = " + repeat("-(", 320) + "a" + repeat(")", 320) + "\n";
  const Result r = compiletext(source);
  // Shows just the last 200 characters on failure, because the full output is very long.
  EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
  // Each if takes one label after the exit label L101, so the innermost of the 1900 has 101 + 1900
  // = 2001. Finding it proves that code was written down to the deepest level.
  EXPECT_NE(r.out.find("jf r1 L2001\n"), std::string::npos);
}

TEST(Codegen, MalformedTreesEndInAMessage) {
  // Trees the parser never builds: an operator without a form, a list without an operator.
  const Result unknown = run([] { genex(cons(mkatom(atOP, tkNOT), list1(mkatom(atNUM, 1)))); });
  EXPECT_EQ(unknown.out, "op 60 line 0 near '' : unknown op\n\n");
  EXPECT_EQ(unknown.status, -1);
  const Result noop = run([] { genex(cons(mkatom(atNUM, 1), nil)); });
  EXPECT_EQ(noop.out, "line 0 near '' : genex: expect operator\n");
}

}  // namespace
}  // namespace compiler
