/*
 * Compiles short source texts and checks what the parser made of them. Accepted sources are judged
 * by the tree left in the symbol table, printed as text; refused ones by their output and the
 * status -1. The last tests grow one construct at a time until a fixed store runs out, pairing in
 * most cases the largest size that fits with the next one. Each compile runs past parsing into
 * code generation, so status 0 says more than that the grammar matched. Trees are read from state
 * shared with the compiler, hence after the compile and before the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "cells.hpp"
#include "harness.hpp"
#include "symtab.hpp"

namespace compiler {
namespace {

// Globals for the statements below; f has an empty body, g two formals.
const std::string prelude = "a, b, c, d, n, x, y, p, i\nbuf[10]\ndef N 10\nf()\ng(u, v)\nmain()\n";

// In the printed form an atom is followed by a blank and a list is not, which gives endings such
// as "c )))".
struct TreeCase {
  std::string statement;  // main's body, on one line
  std::string tree;       // the printed tree of that body
};

std::string bodyof(const std::string& statement, Result& r) {
  r = compiletext(prelude + "  " + statement + "\n");
  return printed(third(symref(findglobal("main"))));
}

// The priorities are not C's: && and || share one level, and so do the comparisons with == and !=,
// so "a || b && c" groups as (a || b) && c. Shifts bind tighter than comparisons but looser than +
// and -. The calls of g, which has two formals, pass with none, one or three arguments: the count
// is not checked.
TEST(Parser, ExpressionTrees) {
  const TreeCase cases[] = {
      // precedence, and left grouping at equal priority
      {"x = a + b * c", "(= x (+ a (* b c )))"},
      {"x = a * b + c", "(= x (+ (* a b )c ))"},
      {"x = a - b - c", "(= x (- (- a b )c ))"},
      {"x = a + b * c < d", "(= x (< (+ a (* b c ))d ))"},
      {"x = i < n * 2 && x", "(= x (&& (< i (* n 2 ))x ))"},
      {"x = a < b == c", "(= x (== (< a b )c ))"},
      {"x = a || b && c", "(= x (&& (|| a b )c ))"},
      {"x = a << b + c >> d", "(= x (>> (<< a (+ b c ))d ))"},
      {"x = a / b % c * d", "(= x (* (% (/ a b )c )d ))"},
      {"x = a != b <= c >= d > n", "(= x (> (>= (<= (!= a b )c )d )n ))"},
      {"x = a * b << c == d || n", "(= x (|| (== (<< (* a b )c )d )n ))"},
      // parentheses build no node
      {"x = (a + b) * (c - d)", "(= x (* (+ a b )(- c d )))"},
      {"x = a - (b - c)", "(= x (- a (- b c )))"},
      {"x = ((a))", "(= x a )"},
      // unary operators bind to a primary only
      {"x = -a * b", "(= x (* (- a )b ))"},
      {"x = -(-a)", "(= x (- (- a )))"},
      {"x = !a && *p", "(= x (&& (! a )(* p )))"},
      {"x = *p + 1", "(= x (+ (* p )1 ))"},
      {"x = -buf[i]", "(= x (- (vec buf i )))"},
      {"p = &buf[i + 1]", "(= p (& (vec buf (+ i 1 ))))"},
      {"p = &x", "(= p (& x ))"},
      // calls and indexing
      {"x = g()", "(= x (call g ))"},
      {"x = g(a,)", "(= x (call g a ))"},
      {"x = g(a, 2, g(b, c))", "(= x (call g a 2 (call g b c )))"},
      {"x = buf[buf[i]] + g(1)", "(= x (+ (vec buf (vec buf i ))(call g 1 )))"},
      // names: a constant is its value, an unknown name a new local
      {"x = N * k", "(= x (* 10 #1 ))"},
      {"k = k + j", "(= #1 (+ #1 #2 ))"},
      {"x = \"hi there\"", "(= x \"hi there\" )"},
      {"x = 2147483647", "(= x 2147483647 )"},
      {"x = 007", "(= x 7 )"},
  };
  for (const TreeCase& c : cases) {
    Result r;
    // bodyof must run first, since it fills the r that the next check reads.
    EXPECT_EQ(bodyof(c.statement, r), c.tree) << c.statement;
    EXPECT_EQ(r.status, 0) << c.statement << ": " << r.out;
  }
}

// A block of one statement is that statement; from two on a "do" node holds them. An empty
// statement counts towards the two but prints as nothing, so "x = 1;" gives a "do" with one
// visible child: the written semicolon ends the assignment and the line end adds an empty
// statement. The same happens after a written closing brace. An if with an else becomes an "else"
// node, and an else belongs to the nearest if.
TEST(Parser, StatementTrees) {
  const TreeCase cases[] = {
      {"buf[i] = 5", "(= (vec buf i )5 )"},
      {"*p = x + 1", "(= (* p )(+ x 1 ))"},
      {"return", "(return )"},
      {"return a + 1", "(return (+ a 1 ))"},
      {"print(\"a b\", a, 1)", "(print \"a b\" a 1 )"},
      {"print(a)", "(print a )"},
      {"syscall(1, x)", "(sys 1 x )"},
      {"syscall(14, a * 2)", "(sys 14 (* a 2 ))"},
      {"g(1, 2)", "(call g 1 2 )"},
      {"f()", "(call f )"},
      {"if (a) x = 1", "(if a (= x 1 ))"},
      {"if (a) x = 1\n  else x = 2", "(else a (= x 1 )(= x 2 ))"},
      {"if (a) if (b) x = 1; else x = 2", "(if a (else b (= x 1 )(= x 2 )))"},
      {"while (a) x = x + 1", "(while a (= x (+ x 1 )))"},
      {"if (a) { x = 1; y = 2; }", "(do (if a (do (= x 1 )(= y 2 ))))"},
      {"x = 1;", "(do (= x 1 ))"},  // the line end's tkSEMI is an empty statement
      {"x = 1\n  y = 2", "(do (= x 1 )(= y 2 ))"},
  };
  for (const TreeCase& c : cases) {
    Result r;
    EXPECT_EQ(bodyof(c.statement, r), c.tree) << c.statement;
    EXPECT_EQ(r.status, 0) << c.statement << ": " << r.out;
  }
}

struct SourceCase {
  const char* name;
  // A whole program without the prelude. Names not declared in it are locals, numbered in order of
  // first appearance after the formals: in swap, a and b are #1 and #2, and t is #3.
  std::string source;
  const char* function;
  std::string tree;
};

TEST(Parser, BlocksAndDefinitions) {
  const SourceCase cases[] = {
      {"a one-statement body is the statement", "main()\n  x = 1\n", "main", "(fun main (= #1 1 ))"},
      {"an if-else of blocks, then the next statement",
       "main()\n  if (a)\n    x = 1\n    y = 2\n  else\n    x = 2\n  y = 3\n", "main",
       "(fun main (do (else #1 (do (= #2 1 )(= #3 2 ))(= #2 2 ))(= #3 3 )))"},
      {"two levels closed at once", "main()\n  while (a)\n    if (b)\n      x = 1\n  y = 2\n", "main",
       "(fun main (do (while #1 (if #2 (= #3 1 )))(= #4 2 )))"},
      {"a body of one empty statement is nil", "f(a, b)\nmain()\n  f(1, 2)\n", "f", "(fun f )"},
      {"an explicit empty statement and the line end's", "main()\n  ;\n", "main", "(fun main (do ))"},
      {"an empty if branch", "main()\n  if (a)\n  x = 1\n", "main", "(fun main (do (if #1 )(= #2 1 )))"},
      {"a macro with a block body", "def swap(a, b)\n  t = a\n  a = b\n  b = t\n", "swap",
       "(mac swap (do (= #3 #1 )(= #1 #2 )(= #2 #3 )))"},
      {"a call of an empty asm function", "asm()\nmain()\n  asm(\"trap r0 #0\")\n", "main",
       "(fun main (call asm \"trap r0 #0\" ))"},
      {"comments and blank lines inside a body", "main()\n  x = 1 // one\n\n  // two\n  y = x\n", "main",
       "(fun main (do (= #1 1 )(= #2 #1 )))"},
  };
  for (const SourceCase& c : cases) {
    const Result r = compiletext(c.source);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.out;
    // Looks the function up in the symbols the compile above left behind, and prints the whole
    // definition, "fun" or "mac" included, where bodyof gives the body alone.
    EXPECT_EQ(treeof(c.function), c.tree) << c.name;
  }
}

struct ErrorCase {
  std::string source;
  std::string out;
};

TEST(Parser, FailureMessages) {
  const ErrorCase cases[] = {
      // declarations
      {"def N -5\n", errline(1, "N", "syntax")},
      {"def\n", errline(2, "", "missing tkIDEN")},
      {"buf[n]\n", errline(1, "n", "missing tkNUMBER")},
      {"buf[10\n", errline(2, "10", "missing tkRBRACKET")},
      {"buf[10] x\n", errline(1, "x", "syntax")},
      {"f(a\n", errline(2, "a", "missing tkRPAREN")},
      {"f(1)\n", errline(1, "1", "missing tkRPAREN")},
      {"def N 5 6\n", errline(1, "6", "missing tkSEMI")},
      {"x;\n", errline(2, "x", "syntax")},  // the line end's tkSEMI begins no declaration
      {"else\n", errline(1, "", "syntax")},
      {"#\n", errline(1, "", "syntax")},
      // statements
      {"main()\n  if a\n", errline(2, "a", "missing tkLPAREN")},
      {"main()\n  while (a\n", errline(3, "a", "missing tkRPAREN")},
      {"main()\n  if ()\n", errline(2, "main", "syntax")},
      {"main()\n  print a\n", errline(2, "a", "missing tkLPAREN")},
      {"main()\n  print()\n", errline(2, "main", "syntax")},
      {"main()\n  print(a,)\n", errline(2, "a", "syntax")},
      {"main()\n  print(a\n", errline(3, "a", "missing tkRPAREN")},
      {"main()\n  print(a) b\n", errline(2, "b", "missing tkSEMI")},
      {"main()\n  syscall(x, 1)\n", errline(2, "x", "missing tkNUMBER")},
      {"main()\n  syscall(1 x)\n", errline(2, "x", "missing tkCOMMA")},
      {"main()\n  syscall(1, x\n", errline(3, "x", "missing tkRPAREN")},
      {"main()\n  *p[1] = 5\n", errline(2, "p", "missing tkEQ")},
      {"main()\n  *5 = 1\n", errline(2, "5", "missing tkIDEN")},
      {"main()\n  a[1] 5\n", errline(2, "5", "missing tkEQ")},
      {"main()\n  a[1\n", errline(3, "1", "missing tkRBRACKET")},
      {"main()\n  x = 1 2\n", errline(2, "2", "missing tkSEMI")},
      {"main()\n  x + 1\n", errline(2, "x", "syntax")},
      {"main()\n  x\n", errline(3, "x", "syntax")},
      {"main()\n  return +\n", errline(2, "main", "syntax")},
      {"main()\n  return 1 2\n", errline(2, "2", "missing tkSEMI")},
      // layout tokens where the grammar has no place for them
      {"main()\n  x = 1\n    y = 2\n", errline(3, "y", "missing tkSEMI")},
      {"main()\n  x = 1;\n    y = 2\n", errline(3, "y", "missing tkRBRACE")},
      {"main()\n  x = 1\n  else\n", errline(3, "1", "missing tkRBRACE")},
      {"main()\n  x = 1 +\n  y\n", errline(3, "y", "syntax")},
      // expressions
      {"main()\n  x = - -a\n", errline(2, "x", "syntax")},
      {"main()\n  p = &5\n", errline(2, "5", "missing tkIDEN")},
      {"f()\nmain()\n  x = f(,)\n", errline(3, "f", "missing tkRPAREN")},
      {"f()\nmain()\n  x = f(1,,)\n", errline(3, "1", "missing tkRPAREN")},
      {"main()\n  x = (a\n", errline(3, "a", "missing tkRPAREN")},
      {"main()\n  x = a[1\n", errline(3, "1", "missing tkRBRACKET")},
      {"main()\n  x = a +\n", errline(3, "a", "syntax")},
      {"main()\n  x = a ^ b\n", errline(2, "a", "missing tkSEMI")},
      {"main()\n  x = a | b\n", errline(2, "a", "missing tkSEMI")},
      {"main()\n  x = a = b\n", errline(2, "a", "missing tkSEMI")},
      {"main()\n  x = 1 # 2\n", errline(2, "1", "missing tkSEMI")},
      {"main()\n  x = #\n", errline(2, "x", "syntax")},
      {"f()\nmain()\n  x = f\n", errline(4, "f", "dovar: expect variable")},
      {"def m(a) return a\nmain()\n  m = 1\n", errline(3, "m", "dovar: expect variable")},
      // calls: the callee is checked after its closing parenthesis
      {"main()\n  later(1)\nlater()\n", errline(3, "later", "unknown function")},
      {"main()\n  x = later(1)\nlater()\n", errline(2, "1", "unknown function")},
      {"main()\n  asm(\"nop\")\n", errline(3, "nop", "unknown function")},
      {"x\nmain()\n  x(1)\n", errline(4, "1", "unknown function")},
      // numbers too large for a word, where their value is taken
      {"main()\n  x = 2147483648\n", errline(2, "2147483648", "number too large")},
      {"main()\n  x = 99999999999999999999999\n", errline(2, "99999999999999999999999", "number too large")},
      {"a[2147483648]\n", errline(1, "2147483648", "number too large")},
      {"def N 2147483648\n", errline(1, "2147483648", "number too large")},
      {"def N 1\ndef N 4294967296\n", errline(2, "4294967296", "number too large")},
      {"main()\n  syscall(4294967296, x)\n", errline(2, "4294967296", "number too large")},
      {"main()\n  x = 1 +\n  99999999999\n", errline(3, "99999999999", "syntax")},
  };
  for (const ErrorCase& c : cases) {
    const Result r = compiletext(c.source);
    // The whole output is compared, so no code may come out ahead of the message, even where f is
    // complete before main fails.
    EXPECT_EQ(r.out, c.out) << c.source;
    EXPECT_EQ(r.status, -1) << c.source;
  }
}

// Zero times gives the empty string.
std::string repeat(const std::string& text, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += text;
  return s;
}

TEST(Parser, StackLimits) {
  // The parser stack: main's symbol, the block's marker and one tree per statement, and
  // the last statement's two operands before it is made.
  const auto statements = [](int count) { return "main()\n" + repeat("  x = 1\n", count); };
  // By the count above, 1996 statements need 2 + 1995 + 2 = 1999 entries.
  EXPECT_EQ(compiletext(statements(1996)).status, 0);
  EXPECT_EQ(compiletext(statements(1997)).out, errline(1998, "1", "parser stack overflow"));

  // The string stack: the callee names of nested calls.
  const auto calls = [](int depth) {
    return "f(u)\nmain()\n  x = " + repeat("f(", depth) + "1" + repeat(")", depth) + "\n";
  };
  EXPECT_EQ(compiletext(calls(50)).status, 0);
  // The 51st name is refused as it is pushed, while it is still the latest text.
  EXPECT_EQ(compiletext(calls(51)).out, errline(3, "f", "string stack overflow"));

  // The operator stack: a bottom marker and a waiting + per level.
  const auto sums = [](int depth) { return "main()\n  x = " + repeat("1+(", depth) + "1" + repeat(")", depth) + "\n"; };
  // 49 levels parse; their code then needs more temporaries than there are.
  const Result sums49 = compiletext(sums(49));
  // Only the end of the output is compared; 19 is the length of that text with its line feed.
  EXPECT_EQ(sums49.out.substr(sums49.out.size() - 19), ": out of registers\n");
  // 49 levels hold 98 entries, two for each waiting +; the 50th would bring them to 100. The
  // innermost 1 has no operator and adds none.
  EXPECT_EQ(compiletext(sums(50)).out, errline(2, "1", "operator stack overflow"));
}

TEST(Parser, DeepNestingEndsInAMessage) {
  // Parentheses nest as deep as a line allows; a deeper nesting is cut by the line piece.
  const std::string deep = "main()\n  x = " + repeat("(", 490) + "1" + repeat(")", 490) + "\n";
  // The line has 6 + 490 + 1 + 490 = 987 characters and so stays within one piece of 997. Bare
  // parentheses leave no operator waiting, which is why 490 levels pass where 50 with a + do not.
  EXPECT_EQ(compiletext(deep).status, 0);
  const Result cut = compiletext("main()\n  x = " + repeat("(", 2000) + "\n");
  EXPECT_EQ(cut.out, errline(3, "x", "syntax"));
  // Explicit braces do not count as indentation; the parser stack bounds them.
  const Result braces = compiletext("main()\n" + repeat("  if (a) {\n", 1200));
  // The lines all start at column 3, so the indentation stack stays at two entries. The line and
  // token before the message are left unchecked; the 24 characters are the message's end.
  EXPECT_EQ(braces.out.substr(braces.out.size() - 24), ": parser stack overflow\n");
}

TEST(Parser, TheCellStoreRunsOut) {
  // Each line costs 2006 cells: x, 401 numbers, 400 sums and the assignment; 24 lines fit
  // in the 49993 cells.
  const std::string line = "  x = 1" + repeat("+1", 400) + "\n";
  // 24 lines take 24 * 2006 = 48144 cells. At 807 characters each line also stays within one
  // piece.
  EXPECT_EQ(compiletext("main()\n" + repeat(line, 24)).status, 0);
  const Result r = compiletext("main()\n" + repeat(line, 30));
  EXPECT_EQ(r.out, errline(26, "1", "out of memory cell"));
  EXPECT_EQ(r.status, -1);
}

}  // namespace
}  // namespace compiler
