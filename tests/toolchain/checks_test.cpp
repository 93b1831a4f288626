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
  const toolchain::Program p = toolchain::build("prog.vn", toolchain::Kind::source, source);
  std::vector<std::string> lines;
  for (const toolchain::Diagnostic& d : toolchain::check(p)) {
    const std::string out = toolchain::render(d);
    lines.push_back(out.substr(0, out.find('\n')));
  }
  return lines;
}

struct Case {
  const char* what;
  std::string source;
  std::vector<std::string> found;
};

TEST(Checks, NamesTheAssemblerKeeps) {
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
  for (const Case& c : cases) EXPECT_EQ(findings(c.source), c.found) << c.what;
}

TEST(Checks, ParametersAndArguments) {
  const Case cases[] = {
      {"declared with other parameters than defined",
       "f(a)\nmain()\n  print(f(1))\nf(a, b)\n  return a + b\n",
       {"prog.vn:4:1: error: 'f' has 2 parameters here, but 1 where it is first declared (line 1)"}},
      {"a call with too few arguments",
       "f(a, b)\n  return a + b\nmain()\n  print(f(1))\n",
       {"prog.vn:4:3: warning: the call of 'f' passes 1 argument, but f takes 2 parameters"}},
      {"a macro called with too many",
       "def twice(x)\n  return x + x\nmain()\n  print(twice(1, 2))\n",
       {"prog.vn:4:3: warning: the call of 'twice' passes 2 arguments, but twice takes 1 parameter"}},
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
       {"prog.vn:3:3: warning: 'totl' is read but never assigned: a misspelt name? It holds whatever its register "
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

TEST(Checks, AByteOrderMarkIsLeftOutWithAWarning) {
  const toolchain::Program p = toolchain::build("prog.vn", toolchain::Kind::source, "\xEF\xBB\xBFmain()\n  print(1)\n");
  EXPECT_EQ(p.failed, toolchain::Stage::none);
  EXPECT_TRUE(p.bom);
  const auto found = toolchain::check(p);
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
