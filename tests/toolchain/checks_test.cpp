// The checks the compiler does not make: what each finds, and what it leaves alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "build/program.hpp"
#include "diagnose/checks.hpp"

namespace {

// The first line of each diagnostic the checks give for a source.
std::vector<std::string> findings(const std::string& source) {
  // The diagnostics expected below begin with this file name.
  const toolchain::Program p = toolchain::build("prog.vn", toolchain::Kind::source, source);
  std::vector<std::string> lines;
  for (const toolchain::Diagnostic& d : toolchain::check(p)) {
    const std::string out = toolchain::render(d);
    // A rendered diagnostic can run over several lines; only the first, with position and message,
    // is compared. Without a line break find gives npos, and substr then keeps the whole text.
    lines.push_back(out.substr(0, out.find('\n')));
  }
  return lines;
}

// One source and the first lines of the diagnostics it must give, in order. An empty list means
// that the checks must stay silent.
struct Case {
  const char* what;
  std::string source;
  std::vector<std::string> found;
};

TEST(Checks, NamesTheAssemblerKeeps) {
  // Names are compared without regard to case, as the assembler does. The label row also holds
  // names that only come close and must pass: L100 lies below the first label, L0101 has a leading
  // zero, and r32 is past the last register, R31. In the row with two names that differ in case,
  // the later one is reported and the message points back to the earlier.
  const Case cases[] = {
      {"an instruction",
       "add(a, b)\n  return a + b\nmain()\n  print(add(1, 2))\n",
       {"prog.vn:1:1: error: the function 'add' has the name of the assembler's instruction ADD"}},
      {"nop, mov and jmp too, in any case",
       "Nop\nmov[2]\njmp()\nmain()\n  jmp()\n",
       {"prog.vn:1:1: error: the global 'Nop' has the name of the assembler's instruction NOP",
        "prog.vn:2:1: error: the global 'mov' has the name of the assembler's instruction MOV",
        "prog.vn:3:1: error: the function 'jmp' has the name of the assembler's instruction JMP"}},
      {"registers and their aliases",
       "r0, R31\nfp\nretval()\nmain()\n  r0 = 1\n",
       {"prog.vn:1:1: error: the global 'r0' has the name of the register R0",
        "prog.vn:1:5: error: the global 'R31' has the name of the register R31",
        "prog.vn:2:1: error: the global 'fp' has the name of the register FP (r30)",
        "prog.vn:3:1: error: the function 'retval' has the name of the register RETVAL (r28)"}},
      {"the compiler's labels, from L101 on",
       "L101\nl250()\nL100\nL0101\nr32\nmain()\n  l250()\n",
       {"prog.vn:1:1: error: the global 'L101' has the name of a label the compiler makes (L101)",
        "prog.vn:2:1: error: the function 'l250' has the name of a label the compiler makes (L250)"}},
      {"two names that differ only in case",
       "total\nTotal()\nmain()\n  total = 1\n",
       {"prog.vn:2:1: error: the function 'Total' and the global 'total' (line 1) differ only in case, and the "
        "assembler takes them for one name"}},
      {"constants and macros never reach the assembly",
       "def ADD 3\ndef mul(a)\n  return a * ADD\nmain()\n  print(mul(2))\n",
       {}},
  };
  // The whole list is compared, so a surplus finding fails the row just as a missing one does.
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, ParametersAndArguments) {
  const Case cases[] = {
      {"declared with other parameters than defined",
       "f(a)\nmain()\n  print(f(1))\nf(a, b)\n  return a + b\n",
       {"prog.vn:4:1: error: 'f' has 2 parameters here, but 1 where it is first declared (line 1)"}},
      {"a call with too few arguments",
       "f(a, b)\n  return a + b\nmain()\n  print(f(1))\n",
       {"prog.vn:4:9: warning: the call of 'f' passes 1 argument, but f takes 2 parameters"}},
      {"a macro called with too many",
       "def twice(x)\n  return x + x\nmain()\n  print(twice(1, 2))\n",
       {"prog.vn:4:9: warning: the call of 'twice' passes 2 arguments, but twice takes 1 parameter"}},
      {"calls as they should be", "f(a, b)\n  return a + b\nmain()\n  print(f(1, 2))\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, LocalsAssignedAndNeverReadOrReadAndNeverAssigned) {
  const Case cases[] = {
      {"a misspelt name",
       "main()\n  total = 0\n  i = 1\n  totl = total + i\n  print(total)\n",
       {"prog.vn:4:3: warning: 'totl' is assigned but never read: a misspelt name?"}},
      {"read in a condition or an index", "a[3]\nmain()\n  i = 1\n  k = 2\n  if (k)\n    a[i] = 1\n", {}},
      {"a misspelt name read",
       "main()\n  total = 10\n  total = totl + 5\n  print(total)\n",
       {"prog.vn:3:11: warning: 'totl' is read but never assigned: a misspelt name? It holds whatever its register "
        "held"}},
      {"a parameter is assigned by the caller", "f(a)\n  return a\nmain()\n  print(f(1))\n", {}},
      {"a macro assigns the variables it is given",
       "def swap(a, b, t)\n  t = a\n  a = b\n  b = t\nmain()\n  x = 1\n  y = 2\n  swap(x, y, t)\n  print(x, y)\n",
       {}},
      {"a function with inline assembly may read any register", "asm()\nmain()\n  x = 5\n  asm(\"trap r1 #1\")\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, AndAndOrOrWithoutParentheses) {
  // The warning points at the operator that makes the mixture, the && at column 36. The grouping
  // matters: with a = 1, b = 0 and c = 0, (a || b) && c is 0, while a || (b && c) would be 1.
  // Operators in separate arguments, separate statements or separate parentheses do not count as
  // mixed.
  const Case cases[] = {
      {"mixed at one level",
       "main()\n  y = 2000\n  print(y % 4 == 0 || y % 100 != 0 && y > 0)\n",
       {"prog.vn:3:36: warning: '&&' and '||' share one priority and group from the left: a || b && c is (a || b) && "
        "c"}},
      {"parentheses say which comes first", "main()\n  a = 1\n  b = 0\n  print(a || (b && a))\n", {}},
      {"apart in two arguments", "f(x, y)\n  return x\nmain()\n  a = 1\n  print(f(a && a, a || a))\n", {}},
      {"apart on two lines", "main()\n  a = 1\n  b = a && a\n  c = a || b\n  print(c)\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, ComparisonsWrittenAsAChain) {
  // With a = 5 the chain 1 < a < 3 is true: 1 < 5 gives 1, and 1 < 3 gives 1, though 5 is not
  // between 1 and 3. The warning points at the second comparison, column 13. An = beside a
  // comparison is an assignment and makes no chain, and parentheses around the first comparison
  // silence the warning.
  const Case cases[] = {
      {"a range written as in mathematics",
       "main()\n  a = 5\n  if (1 < a < 3)\n    print(a)\n",
       {"prog.vn:3:13: warning: comparisons do not chain: a < b < c compares the 0 or 1 of a < b with c"}},
      {"joined by &&", "main()\n  a = 5\n  if (1 < a && a < 3)\n    print(a)\n", {}},
      {"parentheses say it is meant", "main()\n  a = 5\n  print((a < 3) == 0)\n", {}},
      {"apart in two arguments", "f(x, y)\n  return x\nmain()\n  a = 1\n  print(f(a < 2, a > 0))\n", {}},
      {"an assignment of a comparison", "main()\n  a = 1\n  b = a < 2\n  print(b == 1)\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

// What compile reads without an error but a reader takes otherwise: each line at its first
// character after the indentation.
TEST(Checks, IndentationThatCompiles) {
  const Case cases[] = {
      {"a line between two blocks' columns",
       "main()\n  x = 5\n  if (x > 3)\n    print(1)\n   print(2)\n",
       {"prog.vn:5:4: warning: this line is indented by 3 blanks, which matches no open block: the lines around it "
        "stand at 4 blanks (line 4) and 2 blanks (line 2), and compile reads it as a line of the block at 2 blanks"}},
      {"an if whose body is not indented",
       "main()\n  x = 5\n  if (x > 3)\n  print(2)\n",
       {"prog.vn:4:3: warning: this line is not indented deeper than the if on line 3, which is left with an empty "
        "body: the line comes after the if"}},
      {"a while whose body is not indented",
       "main()\n  x = 5\n  while (x > 3)\n  x = x - 1\n",
       {"prog.vn:4:3: warning: this line is not indented deeper than the while on line 3, which is left with an empty "
        "body: the line comes after the loop"}},
      {"a block left empty at the end of a function",
       "main()\n  x = 5\n  if (x > 3)\nf()\n  return 1\n",
       {"prog.vn:3:3: warning: the block of this if is empty: the next line, line 4, is not indented deeper"}},
      {"an else at no column of its own, read as its if's",
       "main()\n  x = 5\n  if (x > 3)\n    print(1)\n   else\n    print(2)\n",
       {"prog.vn:5:4: warning: else is indented by 3 blanks, but its if on line 3 is indented by 2 blanks: an else "
        "stands at the column of its if"}},
      {"tabs: every line that holds one",
       "main()\n\tx = 1\n\twhile (x < 3)\n\t\tx = x + 1\n",
       {"prog.vn:2:2: warning: the indentation holds a tab, which compile counts as one column, as wide as a blank",
        "prog.vn:3:2: warning: the indentation holds a tab, which compile counts as one column, as wide as a blank",
        "prog.vn:4:3: warning: the indentation holds a tab, which compile counts as one column, as wide as a blank"}},
      {"tabs and blanks in one line, and blanks under a tab",
       "main()\n\t  x = 1\n   y = 2\n   print(x + y)\n",
       {"prog.vn:2:4: warning: the indentation mixes tabs and blanks (a tab and 2 blanks), and compile counts a tab "
        "as one column, as wide as a blank",
        "prog.vn:3:4: warning: this line is indented by 3 blanks, line 2 above it by a tab and 2 blanks: compile "
        "counts a tab as one column, as wide as a blank"}},
      {"a function header without a body declares it",
       "f(a)\nmain()\n  print(f(1))\nf(a)\n  return a\n", {}},
      {"while (...) ; waits, and blank and comment lines keep no column",
       "main()\n  x = 1\n  while (x == 0) ;\n\n// a comment\n  if (x)\n\n    print(x)\n", {}},
      {"a line compile reads in two, each a statement",
       "main()\n  x = 1" + std::string(990, ' ') + "  y = 2\n  print(x + y)\n",
       {"prog.vn:2:998: warning: this line is 1,004 characters long, and compile reads a line in pieces of 997 "
        "characters: it reads the rest, from column 998, as a line of its own"}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
  // Where compile stops, the tabs are told up to its line, whose own diagnostic speaks of it.
  EXPECT_EQ(findings("main()\n\tx = 1\n  print(x)\n\ty = 2\n"),
            std::vector<std::string>{
                "prog.vn:2:2: warning: the indentation holds a tab, which compile counts as one column, as wide as a blank"});
}

// A misspelt local gets the names near it among the function's and the program's.
TEST(Checks, AMisspeltNameGetsTheNamesNearIt) {
  const auto hint = [](const std::string& source) {
    const toolchain::Program p = toolchain::build("prog.vn", toolchain::Kind::source, source);
    const std::vector<toolchain::Diagnostic> found = toolchain::check(p);
    return found.empty() ? std::string() : found[0].hint;
  };
  EXPECT_EQ(hint("main()\n  total = 10\n  total = totl + 5\n  print(total)\n").rfind("did you mean 'total'? ", 0), 0u);
  EXPECT_EQ(hint("count\nmain()\n  cuont = 1\n").rfind("did you mean 'count'? ", 0), 0u);
  EXPECT_EQ(hint("main()\n  x = 1\n  print(zz)\n").rfind("a name's first use makes a new local", 0), 0u);
}

// Functions whose value is used where they give none, and recursions with no way out.
TEST(Checks, ValuesAndRecursions) {
  const Case cases[] = {
      {"a function that never returns a value, used for one",
       "show(x)\n  print(x)\nmain()\n  y = show(3)\n  print(y)\n  show(4)\n",
       {"prog.vn:4:7: warning: the value of 'show' is used, but show returns no value: the call gives whatever retval "
        "held (0 at first)"}},
      {"a function that can end without a value, used for one",
       "sign(x)\n  if (x > 0)\n    return 1\n  if (x < 0)\n    return -1\nmain()\n  print(sign(0))\n",
       {"prog.vn:1:1: warning: 'sign' can end without returning a value, but its value is used (line 7): that path "
        "gives whatever retval held"}},
      {"a bare return on one path",
       "f(x)\n  if (x)\n    return\n  return 2\nmain()\n  print(f(1))\n",
       {"prog.vn:1:1: warning: 'f' can end without returning a value, but its value is used (line 6): that path gives "
        "whatever retval held"}},
      {"every path returns a value: if and else, or a loop without end",
       "f(x)\n  if (x)\n    return 1\n  else\n    return 2\ng(x)\n  while (1)\n    if (x > 3)\n      return x\n    x = x + 1\n"
       "main()\n  print(f(1), g(1))\n",
       {}},
      {"no value used, none needed", "show(x)\n  print(x)\nmain()\n  show(1)\n", {}},
      {"a recursion without a way out",
       "down(n)\n  print(n)\n  down(n + 1)\nmain()\n  down(0)\n",
       {"prog.vn:1:1: warning: every path through down() calls down() again: the recursion never ends, and the run "
        "ends in a stack overflow"}},
      {"two functions that call each other and nothing else",
       "g(n)\nf(n)\n  return g(n + 1)\ng(n)\n  print(n)\n  return f(n)\nmain()\n  f(0)\n",
       {"prog.vn:2:1: warning: every path through f() calls f() again through g(): the recursion never ends, and the "
        "run ends in a stack overflow",
        "prog.vn:4:1: warning: every path through g() calls g() again through f(): the recursion never ends, and the "
        "run ends in a stack overflow"}},
      {"a recursion with a way out, or one past && that may not run",
       "f(n)\n  if (n == 0)\n    return 0\n  return f(n - 1)\ng(n)\n  return n > 0 && g(n - 1)\nmain()\n  print(f(3), "
       "g(2))\n",
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, ConstantIndexesOutsideAnArray) {
  const Case cases[] = {
      {"a store one past the end, by number and by constant, and a read before the start",
       "def N 5\nmarks[5]\ntotal\nmain()\n  marks[5] = 1\n  marks[N] = 2\n  print(marks[-1], total)\n",
       {"prog.vn:5:9: warning: the index 5 is outside 'marks', which has 5 elements (indexes 0 to 4)",
        "prog.vn:6:9: warning: the index 5 is outside 'marks', which has 5 elements (indexes 0 to 4)",
        "prog.vn:7:15: warning: the index -1 is outside 'marks', which has 5 elements (indexes 0 to 4)"}},
      {"inside, and an index the run computes", "a[3]\nmain()\n  a[0] = 1\n  a[2] = 2\n  i = 3\n  a[i] = 3\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, ASemicolonAfterACompleteStatement) {
  const Case cases[] = {
      {"after an assignment, a call and an if's statement",
       "main()\n  x = 1;\n  print(x);\n  if (x) print(1);\n",
       {"prog.vn:2:8: warning: the ';' ends nothing: a statement ends at the end of its line",
        "prog.vn:3:11: warning: the ';' ends nothing: a statement ends at the end of its line",
        "prog.vn:4:18: warning: the ';' ends nothing: a statement ends at the end of its line"}},
      {"the empty body of while, if and else, and two statements joined on a line",
       "main()\n  x = 1\n  while (x == 0) ;\n  if (x == 2) ;\n  else ;\n  print(x); print(x)\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, AByteOrderMarkIsLeftOutWithAWarning) {
  // The three bytes are the UTF-8 byte order mark. The last escape ends at the m because that is
  // no hexadecimal digit; a source starting with a letter from a to f would be drawn into the
  // escape.
  const toolchain::Program p = toolchain::build("prog.vn", toolchain::Kind::source, "\xEF\xBB\xBFmain()\n  print(1)\n");
  // The mark does not stop the build: no stage fails, the program only remembers it in bom, and
  // check turns that into the warning.
  EXPECT_EQ(p.failed, toolchain::Stage::none);
  EXPECT_TRUE(p.bom);
  const auto found = toolchain::check(p);
  // Must stop the test when the size differs, because found[0] is read next.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].severity, toolchain::Severity::warning);
  EXPECT_EQ(toolchain::count(found).warnings, 1);
}

// Every row of the table of checks (which `vorn check`'s help lists) is a check that runs: a
// source that trips it alone gives its diagnostic, of the kind the row says.
TEST(Checks, EveryRowOfTheTableFindsWhatItSays) {
  const std::map<std::string, std::string> tripping = {
      {"names the assembler keeps", "add(a, b)\n  return a + b\nmain()\n  print(add(1, 2))\n"},
      {"parameter counts", "f(a)\n  return a\nmain()\n  print(f(1, 2))\n"},
      {"unused locals", "main()\n  x = 1\n"},
      {"&& mixed with ||", "main()\n  a = 1\n  print(a || a && a)\n"},
      {"chained comparisons", "main()\n  a = 5\n  if (1 < a < 3)\n    print(a)\n"},
      {"a byte-order mark", "\xEF\xBB\xBFmain()\n  print(1)\n"},
      {"values of functions", "f()\n  print(1)\nmain()\n  print(f())\n"},
      {"endless recursion", "f()\n  f()\nmain()\n  f()\n"},
      {"constant indexes", "a[2]\nmain()\n  a[2] = 1\n"},
      {"stray semicolons", "main()\n  print(1);\n"},
      {"indentation", "main()\n\tprint(1)\n"},
  };
  EXPECT_EQ(toolchain::checktable().size(), tripping.size());
  for (const toolchain::CheckRow& row : toolchain::checktable()) {
    const std::string name(row.name);
    ASSERT_TRUE(tripping.count(name)) << "no source trips the check '" << name << "'";
    const std::vector<std::string> found = findings(tripping.at(name));
    ASSERT_EQ(found.size(), 1u) << name;
    const std::string kind = found[0].find(": error: ") != std::string::npos ? "(error)" : "(warning)";
    EXPECT_NE(row.description.find(kind), std::string_view::npos) << name << ": " << found[0];
  }
}

}  // namespace
