// A submission built for a test: compile's own text when no main is added, the test's main in
// place of the submission's, clashes and errors told apart, and what the compiler's tables
// give of the program (globals, warnings).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "build.hpp"
#include "text/memfile.hpp"
#include "run/session.hpp"
#include "build/stages.hpp"

namespace {

namespace fs = std::filesystem;
using toolchain::Kind;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a built program prints.
std::string output(const grader::Built& b) {
  toolchain::Session s;
  EXPECT_TRUE(s.load(b.program.object));
  s.start({});
  s.finish();
  return std::string(s.printed().output);
}

const std::string submission =
    "count\ntable[3]\n\ngcd(a, b)\n  if (b == 0)\n    return a\n  return gcd(b, a % b)\n\n"
    "main()\n  print(\"own main\\n\")\n";

TEST(Build, WithoutAMainSourceTheTextIsCompilesOwnOnEveryExample) {
  int compared = 0;
  for (const auto& e : fs::directory_iterator(SOURCE_DIR "/examples")) {
    if (e.path().extension() != ".vn") continue;
    const std::string text = readfile(e.path());
    const toolchain::Compiled own = toolchain::compiletext(text);
    if (own.status != 0) continue;
    const grader::Built b = grader::buildfortest(e.path().string(), Kind::source, text, std::nullopt);
    EXPECT_EQ(b.program.compiled.text, own.text) << e.path();
    ++compared;
  }
  EXPECT_GT(compared, 5);
}

TEST(Build, TheTestsMainTakesThePlaceOfTheSubmissions) {
  const grader::Built own = grader::buildfortest("s.vn", Kind::source, submission, std::nullopt);
  EXPECT_EQ(output(own), "own main\n");
  const grader::Built b =
      grader::buildfortest("s.vn", Kind::source, submission, "main()\n  print(gcd(12, 18), \"\\n\")\n");
  ASSERT_EQ(b.message, "");
  EXPECT_EQ(output(b), "6\n");
  // A submission without a main gets the test's.
  const grader::Built nomain =
      grader::buildfortest("s.vn", Kind::source, "twice(x)\n  return 2 * x\n", "main()\n  print(twice(4))\n");
  EXPECT_EQ(output(nomain), "8");
}

TEST(Build, ClashesAndErrorsSayWhoseTextIsWrong) {
  struct Case {
    std::string source, main, message;
  };
  const std::vector<Case> cases = {
      {submission, "gcd(a, b)\n  return 1\nmain()\n  print(gcd(1, 2))\n",
       "the test's main defines gcd, which the submission defines too: rename it in the test"},
      {submission, "count\nmain()\n  print(1)\n",
       "the test's main does not compile with the submission: line 2 near 'main' : redefine global name"},
      {submission, "main()\n  print(nosuch(1))\n",
       "the test's main does not compile with the submission: line 2 near '1' : unknown function"},
      {"main()\n  x = (1\n", "main()\n  print(1)\n",
       "the submission does not compile: s.vn:2:9: error: missing ')' to close the parenthesised expression [missing "
       "tkRPAREN]"},
  };
  for (const Case& c : cases) {
    const grader::Built b = grader::buildfortest("s.vn", Kind::source, c.source, c.main);
    EXPECT_EQ(b.message, c.message);
    EXPECT_EQ(b.program.failed, toolchain::Stage::compile);
  }
  const grader::Built asm_ =
      grader::buildfortest("s.vn", Kind::source, "add(x)\n  return x\nmain()\n  add(1)\n", std::nullopt);
  EXPECT_EQ(asm_.program.failed, toolchain::Stage::assemble);
  // The checks name the cause that the assembler's "duplicate label" hides.
  EXPECT_EQ(asm_.message,
            "the assembler refuses the compiled program: s.vn:1:1: error: the function 'add' has the name of the "
            "assembler's instruction ADD");
  const grader::Built inline_ =
      grader::buildfortest("s.vn", Kind::source, "asm()\nmain()\n  asm(\"frob r1\")\n", std::nullopt);
  EXPECT_EQ(inline_.program.failed, toolchain::Stage::assemble);
  EXPECT_EQ(inline_.message.rfind("the assembler refuses the compiled program: s.vn:3:", 0), 0u) << inline_.message;
}

TEST(Build, GlobalsAndWarningsOfTheProgram) {
  const grader::Built b = grader::buildfortest("s.vn", Kind::source, submission, std::nullopt);
  ASSERT_EQ(b.globals.size(), 2u);
  EXPECT_EQ(b.globals[0].name, "count");
  EXPECT_EQ(b.globals[0].address, 5000);
  EXPECT_EQ(b.globals[0].words, 1);
  EXPECT_EQ(b.globals[1].name, "table");
  EXPECT_EQ(b.globals[1].address, 5001);
  EXPECT_EQ(b.globals[1].words, 3);
  EXPECT_EQ(b.warnings, 0);
  // A byte-order mark, and each call whose arguments do not match its callee's parameters.
  const std::string warned = "f(a, b)\n  return a\nmain()\n  f(1)\n  f(1, 2)\n  print(f(1, 2, 3))\n";
  EXPECT_EQ(grader::buildfortest("s.vn", Kind::source, warned, std::nullopt).warnings, 2);
  EXPECT_EQ(grader::buildfortest("s.vn", Kind::source, "\xEF\xBB\xBF" + submission, std::nullopt).warnings, 1);
  EXPECT_EQ(grader::buildfortest("s.vn", Kind::source, "\xEF\xBB\xBF" + submission, "main()\n  print(1)\n").warnings,
            1);
}

}  // namespace
