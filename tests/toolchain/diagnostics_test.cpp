// Diagnostics at the true place of each kind of mistake, with the caret under it; run-time
// errors of every kind traced to the source line; what a terminal is shown of odd bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <algorithm>

#include "diagnose/checks.hpp"
#include "diagnose/diagnostics.hpp"
#include "diagnose/hints.hpp"
#include "isa.hpp"
#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "text/lines.hpp"
#include "build/program.hpp"
#include "run/session.hpp"

namespace {

toolchain::Program built(const std::string& name, const std::string& text) {
  return toolchain::build(name, *toolchain::kindof(name), text);
}

// The diagnostic of a program that does not build, up to its help line.
std::string failure(const std::string& name, const std::string& text) {
  const toolchain::Program p = built(name, text);
  EXPECT_NE(p.failed, toolchain::Stage::none) << text;
  const std::string out = toolchain::render(toolchain::builddiagnostic(p));
  return out.substr(0, out.find("help: "));
}

struct Case {
  const char* what;
  const char* name;
  std::string source;
  std::string shown;  // the diagnostic's lines before its help
};

TEST(Diagnostics, EachKindOfMessageAtItsTruePlace) {
  const Case cases[] = {
      // A line-end error is found on the next line: it belongs after the last token before.
      {"missing ) at a line end", "prog.vn", "main()\n  x = 4\n  if (x > 3\n    print(1)\n",
       "prog.vn:3:12: error: missing ')' to close the condition of if [missing tkRPAREN]\n  if (x > 3\n           ^\n"},
      {"blank and comment lines between", "prog.vn", "main()\n  x = 1\n\n  // c\n  if (x > 1\n\n  // d\n  print(x)\n",
       "prog.vn:5:12: error: missing ')' to close the condition of if [missing tkRPAREN]\n  if (x > 1\n           ^\n"},
      {"at the end of the file", "prog.vn", "main()\n  x = (1 + 2",
       "prog.vn:2:13: error: missing ')' to close the parenthesised expression [missing tkRPAREN]\n  x = (1 + 2\n      "
       "      ^\n"},
      {"an operand missing at the end of a line", "prog.vn", "main()\n  y = 4 *\n  print(y)\n",
       "prog.vn:2:10: error: an operator has no right operand [syntax]\n  y = 4 *\n         ^\n"},
      // "unknown function" is found after the call's ")", on the next line for a statement.
      {"unknown function in a call statement", "prog.vn", "main()\n  g(1)\n  x = 2\n",
       "prog.vn:2:3: error: unknown function 'g' [unknown function]\n  g(1)\n  ^\n"},
      {"unknown function in an expression", "prog.vn", "main()\n  x = 1 + sqare(4)\n",
       "prog.vn:2:11: error: unknown function 'sqare' [unknown function]\n  x = 1 + sqare(4)\n          ^\n"},
      // A generator error is reported after the last line: it belongs to its statement.
      {"a generator error", "prog.vn", "f(a)\n  return a\nmain()\n  x = 1\n  y = f(&x)\n  print(y)\n",
       "prog.vn:5:3: error: '&' of a parameter or local: it lives in a register and has no address [illegal &local]\n"
       "  y = f(&x)\n  ^\n"},
      {"a name used as a variable", "prog.vn", "f()\nmain()\n  y = f\n",
       "prog.vn:3:7: error: 'f' is a function or macro, used as a variable [dovar: expect variable]\n  y = f\n      "
       "^\n"},
      {"a global declared twice", "prog.vn", "x\nx\nmain()\n  x = 1\n",
       "prog.vn:2:1: error: the global 'x' is declared a second time [redefine global name]\nx\n^\n"},
      {"an empty string", "prog.vn", "main()\n  print(\"\")\n",
       "prog.vn:2:9: error: an empty string \"\" is not allowed [lex error token length = 0]\n  print(\"\")\n        "
       "^\n"},
      {"a string not closed", "prog.vn", "main()\n  print(\"abc\n",
       "prog.vn:2:9: error: the string is not closed on its line [lex error token length = 0]\n  print(\"abc\n        "
       "^\n"},
      {"a number too large", "prog.vn", "main()\n  y = 99999999999\n",
       "prog.vn:2:7: error: the number 99999999999 is larger than 2147483647 [number too large]\n  y = 99999999999\n   "
       "   ^\n"},
      {"a zero byte", "prog.vn", std::string("main()\n  x = 1 \0\n", 17),
       "prog.vn:2:9: error: the source holds a zero byte or the byte 255 [illegal character]\n  x = 1 \\x00\n        "
       "^\n"},
      // The caret line: a tab under a tab, a blank under each character shown before.
      {"a tab and a control byte before the place", "prog.vn", "main()\n\tx = \x01 f(2)\n",
       "prog.vn:2:8: error: unknown function 'f' [unknown function]\n\tx = \\x01 f(2)\n\t         ^\n"},
      {"a UTF-8 character before the place", "prog.vn", "main()\n  s = \"\xC3\xA9\" + q(1)\n",
       "prog.vn:2:14: error: unknown function 'q' [unknown function]\n  s = \"\xC3\xA9\" + q(1)\n            ^\n"},
      // A line longer than compile's 997-character pieces is one line of the text.
      {"past a piece of 997 characters", "prog.vn", "main()\n  x = 1" + std::string(1000, ' ') + "+ 2\n", ""},
      // An assembler error on compiled code: at the statement, with the assembly line.
      {"the assembler refuses inline assembly", "prog.vn", "asm()\nmain()\n  x = 1\n  asm(\"foo r1\")\n",
       "prog.vn:4:3: error: 'foo' is no instruction [undefined op]\n  asm(\"foo r1\")\n  ^\n"
       "  from the assembly line 19: foo r1\n"},
      // Assembly text: at the token, in the text's own spelling.
      {"an undefined name in assembly", "prog.s", ".symbol\n.code 100\n mov r1 #1\n jmp nowhere\n.data 5000\n.end\n",
       "prog.s:4:6: error: the name 'nowhere' is used but never defined [undefine symbol]\n jmp nowhere\n     ^\n"},
      {"a register that is no register", "prog.s", ".symbol\n.code 100\n mov rx #1\n.data 5000\n.end\n",
       "prog.s:3:6: error: the name 'rx' in a register's place has no value [undefine symbol]\n mov rx #1\n     ^\n"},
  };
  for (const Case& c : cases) {
    const std::string got = failure(c.name, c.source);
    if (std::string(c.what) == "past a piece of 997 characters") {
      // The reader cuts the line after 997 characters, and the layout takes the rest for a
      // line of its own, deeper: the statement ends at the cut, after its last token.
      EXPECT_EQ(got.substr(0, got.find('\n')),
                "prog.vn:2:8: error: the assignment goes on after its value [missing tkSEMI]")
          << c.what;
      continue;
    }
    EXPECT_EQ(got, c.shown) << c.what;
  }
}

// The first line of the report of a run that a run-time error ended.
std::string fault(const std::string& name, const std::string& text) {
  const toolchain::Program p = built(name, text);
  EXPECT_EQ(p.failed, toolchain::Stage::none) << text;
  toolchain::Session s(nullptr, nullptr);
  EXPECT_TRUE(s.load(p.object));
  s.start({});
  s.finish();
  EXPECT_TRUE(s.fault() != nullptr) << text;
  if (!s.fault()) return "";
  const std::string out = toolchain::render(toolchain::faultdiagnostic(p, s));
  return out.substr(0, out.find('\n'));
}

TEST(Diagnostics, EveryRunTimeErrorOfACompiledProgramAtItsSourceLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"main()\n  z = 0\n  x = 7 / z\n  print(x)\n",
       "prog.vn:3: run-time error: division by zero in main(), in 'x = 7 / z' [divide by zero at 112]"},
      {"main()\n  p = 30000\n  x = *p\n  print(x)\n",
       "prog.vn:3: run-time error: a load reads outside memory in main(), in 'x = *p' [address out of range at 110]"},
      {"main()\n  p = 30000\n  *p = 1\n",
       "prog.vn:3: run-time error: a store writes outside memory in main(), in '*p = 1' [address out of range at 110]"},
      {"asm()\nf(a)\n  return a\nmain()\n  asm(\"mov sp #19999\")\n  f(1)\n",
       "prog.vn:6: run-time error: a push goes past the end of memory in main(), in 'f(1)' [address out of range at "
       "119]"},
      {"asm()\ng(a)\n  return a\nmain()\n  asm(\"mov sp #-1\")\n  g()\n",
       "prog.vn:2: run-time error: a pop reads outside memory in g(), in 'g(a)' [address out of range at 107]"},
      {"main()\n  syscall(3, 30000)\n",
       "prog.vn:2: run-time error: the string that trap 3 prints starts or runs outside memory in main(), in "
       "'syscall(3, 30000)' [address out of range at 108]"},
      // A fetch outside memory names the jump that led there.
      {"asm()\nmain()\n  asm(\"jmp 25000\")\n",
       "prog.vn:3: run-time error: the next instruction lies outside memory (address 25000), after 'jmp 25000' at 106 "
       "in main(), in 'asm(\"jmp 25000\")' [address out of range at 25000]"},
      // vornax writes mod without defining it: the inline assembly that holds it.
      {"asm()\nmain()\n  x = 1\n  asm(\"mod r1 r1 r1\")\n",
       "prog.vn:4: run-time error: the instruction has an undefined opcode in main(), in 'asm(\"mod r1 r1 r1\")' "
       "[undefine op at 108]"},
  };
  for (const auto& [source, first] : cases) EXPECT_EQ(fault("prog.vn", source), first) << source;
}

// A word with a register beyond 31 is no word vornax writes: a compiled program can only
// store one over its own code. The word keeps its source line, that of the code it replaced.
TEST(Diagnostics, ABadRegisterInCodeAProgramWroteOverItself) {
  const std::string shape = "main()\n  p = P\n  *p = W\n  y = 2\n  print(y)\n";
  const auto with = [&](std::int32_t address, std::int32_t word) {
    std::string s = shape;
    s.replace(s.find('P'), 1, std::to_string(address));
    s.replace(s.find('W'), 1, std::to_string(word));
    return s;
  };
  // The same instructions with any address below 32768 and any negative word beyond 16 bits.
  const toolchain::Program first = built("prog.vn", with(100, -100000));
  std::int32_t target = 0;
  const toolchain::CodeIndex index(first);
  for (std::int32_t a = 100; a < 100 + static_cast<std::int32_t>(first.assembled.lines.size()); ++a) {
    if (target == 0 && index.line(a) == 4) target = a;
  }
  ASSERT_NE(target, 0);
  EXPECT_EQ(
      fault("prog.vn", with(target, isa::encode(isa::opADD, 1, 1, 40))),
      "prog.vn:4: run-time error: an instruction names a register beyond 31 in main(), in 'y = 2' [bad register at " +
          std::to_string(target) + "]");
}

// A mistake of indentation is said at its own line, in its own words, whatever compile said.
TEST(Diagnostics, IndentationSaidAsIndentation) {
  const Case cases[] = {
      {"one blank deeper than its block", "prog.vn",
       "main()\n  i = 0\n  while (i < 3)\n    print(i)\n     i = i + 1\n",
       "prog.vn:5:6: error: this line is indented by 5 blanks, deeper than line 4 (4 blanks), which opens no block "
       "[missing tkSEMI]\n     i = i + 1\n     ^\n"},
      {"deeper under a statement of one line", "prog.vn", "main()\n  if (1) print(1)\n    print(2)\n",
       "prog.vn:3:5: error: this line is indented by 4 blanks, deeper than line 2 (2 blanks), which opens no block "
       "[missing tkSEMI]\n    print(2)\n    ^\n"},
      {"shallower than any block", "prog.vn", "main()\n    x = 1\n  print(x)\n",
       "prog.vn:3:3: error: this line is indented by 2 blanks, which matches no open block: the lines around it stand "
       "at 4 blanks (line 2) and the first column (line 1), and compile reads it as a line of the block at the first "
       "column [syntax]\n  print(x)\n  ^\n"},
      {"a tab among blanks", "prog.vn", "main()\n    x = 5\n\tif (x > 3)\n\t\tprint(1)\n",
       "prog.vn:3:2: error: this line is indented by a tab, which matches no open block: the lines around it stand at "
       "4 blanks (line 2) and the first column (line 1), and compile reads it as a line of the block at the first "
       "column [syntax]\n\tif (x > 3)\n\t^\n"},
      {"else deeper than its if", "prog.vn", "main()\n  x = 5\n  if (x > 3)\n    print(1)\n      else\n    print(2)\n",
       "prog.vn:5:7: error: else is indented by 6 blanks, but its if on line 3 is indented by 2 blanks: an else "
       "stands at the column of its if [missing tkSEMI]\n      else\n      ^\n"},
      {"else at its if's body", "prog.vn", "main()\n  x = 5\n  if (x > 3)\n    print(1)\n    else\n      print(2)\n",
       "prog.vn:5:5: error: else is indented by 4 blanks, but its if on line 3 is indented by 2 blanks: an else "
       "stands at the column of its if [missing tkRBRACE]\n    else\n    ^\n"},
      {"else shallower than its if", "prog.vn",
       "main()\n  x = 5\n  while (x > 3)\n    if (x > 3)\n      print(1)\n  else\n    print(2)\n",
       "prog.vn:6:3: error: else is indented by 2 blanks, but its if on line 4 is indented by 4 blanks: an else "
       "stands at the column of its if [missing tkRBRACE]\n  else\n  ^\n"},
      // A line past compile's 997 characters is named in the error it causes.
      {"a line compile reads as two", "prog.vn", "main()\n  x = 1 +" + std::string(1000, ' ') + "2\n",
       "prog.vn:2:10: error: an operator has no right operand [syntax]\n"},
      // What indentation does not explain keeps compile's words.
      {"a condition left open, its body indented", "prog.vn", "main()\n  x = 4\n  if (x > 3\n    print(1)\n",
       "prog.vn:3:12: error: missing ')' to close the condition of if [missing tkRPAREN]\n  if (x > 3\n           ^\n"},
  };
  for (const Case& c : cases) {
    const std::string got = failure(c.name, c.source);
    if (std::string(c.what) == "a line compile reads as two") {
      EXPECT_EQ(got.substr(0, got.find('\n') + 1), c.shown) << c.what;
      EXPECT_NE(got.find("  this line is 1,010 characters long, and compile reads a line in pieces of 997 characters"),
                std::string::npos)
          << got;
      continue;
    }
    EXPECT_EQ(got, c.shown) << c.what;
  }
  const toolchain::Program tabs = built("prog.vn", "main()\n    x = 5\n\tif (x > 3)\n\t\tprint(1)\n");
  EXPECT_EQ(toolchain::builddiagnostic(tabs).hint.rfind("use blanks only", 0), 0u) << toolchain::builddiagnostic(tabs).hint;
}

// A hint chosen by the cause the line shows: a keyword as a name, a habit of another
// language, a ';' after a statement, a name near the one at fault; any other mistake keeps
// its message's hint. Every row of the table of hints is shown by one of the cases.
TEST(Diagnostics, HintsChosenByTheCause) {
  struct Chosen {
    const char* what;
    std::string source;
    std::string hint;  // how the help line begins
  };
  const Chosen cases[] = {
      {"a keyword assigned", "main()\n  while = 3\n  print(1)\n", "'while' is a keyword of the language"},
      {"a keyword as an operand", "main()\n  x = if + 1\n", "'if' is a keyword of the language"},
      {"a keyword as a parameter", "f(print)\n  return 1\nmain()\n  f(1)\n", "'print' is a keyword of the language"},
      {"a for loop", "main()\n  for (i = 0; i < 3; i = i + 1)\n    print(i)\n", "the language has no for loop"},
      {"break", "main()\n  i = 0\n  while (1)\n    i = i + 1\n    break\n", "the language has no break"},
      {"a character literal", "main()\n  c = 'A'\n  print(c)\n", "the language has no character literals"},
      {"a quote escaped in a string", "main()\n  print(\"say \\\"hi\\\"\")\n", "a string cannot hold \\\""},
      {"a hex number", "main()\n  x = 0x10\n  print(x)\n", "numbers are written in decimal"},
      {"<> for not equal", "main()\n  x = 1\n  if (x <> 2)\n    print(x)\n", "'not equal' is written !="},
      {"else on the line of its if", "main()\n  x = 1\n  if (x == 1) print(1) else print(2)\n",
       "else starts a line of its own"},
      {"a ';' at the top level", "count;\nmain()\n  print(1)\n", "statements end at the end of their line"},
      {"a ';' that ends the if before an else", "main()\n  x = 1\n  if (x == 1) print(1);\n  else print(2)\n",
       "statements end at the end of their line"},
      {"a misspelt function", "square(x)\n  return x * x\nmain()\n  print(sqare(4))\n",
       "did you mean 'square'? Otherwise, define sqare above the call"},
      {"a name in another case", "Area(x)\n  return x\nmain()\n  print(area(4))\n", "did you mean 'Area'?"},
      {"a swap of two neighbours in a long name", "total\nmain()\n  print(ttoal(1))\n", "did you mean 'total'?"},
      {"nearest first, at most three", "abcd\nabce\nabcf\nabc\nmain()\n  print(abcx(1))\n",
       "did you mean 'abc', 'abcd' or 'abce'?"},
      {"no name near", "main()\n  print(zzz(1))\n", "define zzz above the call"},
      {"a short name two edits away is not near", "main()\n  ab = 1\n  print(cd(ab))\n", "define cd above the call"},
      {"none: a missing parenthesis", "main()\n  x = (3\n", "close it with ')'"},
      {"none: a name after for", "main()\n  format = 1\n  format(2)\n", "define format above the call"},
  };
  std::vector<std::string> shown;
  for (const Chosen& c : cases) {
    const toolchain::Program p = built("prog.vn", c.source);
    ASSERT_EQ(p.failed, toolchain::Stage::compile) << c.what;
    const std::string hint = toolchain::builddiagnostic(p).hint;
    EXPECT_EQ(hint.rfind(c.hint, 0), 0u) << c.what << ": " << hint;
    shown.push_back(hint);
  }
  // A row is shown when every piece of its text between the places it fills in is there.
  for (const toolchain::Hint& h : toolchain::hints()) {
    std::vector<std::string> pieces;
    std::string_view text = h.text;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
      pieces.emplace_back(text.substr(0, open));
      text.remove_prefix(text.find('}', open) + 1);
    }
    pieces.emplace_back(text);
    const bool found = std::any_of(shown.begin(), shown.end(), [&](const std::string& hint) {
      return std::all_of(pieces.begin(), pieces.end(),
                         [&](const std::string& piece) { return hint.find(piece) != std::string::npos; });
    });
    EXPECT_TRUE(found) << "no case shows the hint for " << h.cause;
  }
}

TEST(Diagnostics, ATerminalIsShownNoRawControlBytes) {
  EXPECT_EQ(toolchain::shown("a\tb"), "a\tb");
  EXPECT_EQ(toolchain::shown(std::string("\0\x1b[2J\x7f", 6)), "\\x00\\x1B[2J\\x7F");
  EXPECT_EQ(toolchain::shown("\xC3\xA9 \xE2\x82\xAC"), "\xC3\xA9 \xE2\x82\xAC");  // é and €
  EXPECT_EQ(toolchain::shown("\xC3"), "\\xC3");                                   // cut short
  EXPECT_EQ(toolchain::shown("\xC0\xAF"), "\\xC0\\xAF");                          // overlong
  EXPECT_EQ(toolchain::shown("\xED\xA0\x80"), "\\xED\\xA0\\x80");                 // a surrogate
  EXPECT_EQ(toolchain::shown("\xFF"), "\\xFF");
  // The 8-bit CSI alone, and as the C1 control U+009B a UTF-8 terminal obeys.
  EXPECT_EQ(toolchain::shown("\x9B" "2J"), "\\x9B2J");
  EXPECT_EQ(toolchain::shown("\xC2\x9B" "2J \xC2\x85"), "\\xC2\\x9B2J \\xC2\\x85");
  EXPECT_EQ(toolchain::shown("\xC2\xA0"), "\xC2\xA0");  // a no-break space prints
}

// A file's text, "" when it cannot be read.
std::string readdoc(const std::string& path) {
  std::ifstream in(SOURCE_DIR "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How deep compile lets a line be indented, found by compiling: vorn's message and the guides'
// rows for "indentation too deep" name that depth.
TEST(Diagnostics, TheDeepestIndentationIsTheOneVornAndTheGuidesName) {
  // A statement `depth` levels below main's header, inside nested ifs.
  const auto nested = [](int depth) {
    std::string text = "main()\n";
    for (int d = 1; d < depth; ++d) text += std::string(static_cast<std::size_t>(d), ' ') + "if (1)\n";
    return text + std::string(static_cast<std::size_t>(depth), ' ') + "x = 1\n";
  };
  int deepest = 0;
  while (deepest < 200 && built("p.vn", nested(deepest + 1)).failed == toolchain::Stage::none) ++deepest;
  ASSERT_GT(deepest, 1);
  ASSERT_LT(deepest, 200);
  const std::string more = "more than " + std::to_string(deepest) + " levels";
  EXPECT_NE(failure("p.vn", nested(deepest + 1)).find("indentation too deep"), std::string::npos);
  EXPECT_NE(failure("p.vn", nested(deepest + 1)).find("indented " + more + " deep"), std::string::npos);
  for (const std::string guide : {"docs/tools.md", "docs/language.md"}) {
    const std::string text = readdoc(guide);
    const std::size_t row = text.find("\n| `indentation too deep` |");
    ASSERT_NE(row, std::string::npos) << guide;
    const std::string line = text.substr(row + 1, text.find('\n', row + 1) - row - 1);
    EXPECT_NE(line.find(more + " of indentation below the top level"), std::string::npos) << guide << ": " << line;
  }
}

}  // namespace
