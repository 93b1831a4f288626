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

// Binary mode keeps the bytes as they are on disk, so the text given to both compilations is the
// file's own.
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

// Shared by the tests below: two globals, a function worth calling from another main, and a main
// whose output shows whether it was the one that ran.
const std::string submission =
    "count\ntable[3]\n\ngcd(a, b)\n  if (b == 0)\n    return a\n  return gcd(b, a % b)\n\n"
    "main()\n  print(\"own main\\n\")\n";

TEST(Build, WithoutAMainSourceTheTextIsCompilesOwnOnEveryExample) {
  int compared = 0;
  for (const auto& e : fs::directory_iterator(SOURCE_DIR "/examples")) {
    if (e.path().extension() != ".vn") continue;
    const std::string text = readfile(e.path());
    const toolchain::Compiled own = toolchain::compiletext(text);
    // An example that does not compile has no text to compare.
    if (own.status != 0) continue;
    const grader::Built b = grader::buildfortest(e.path().string(), Kind::source, text, std::nullopt);
    EXPECT_EQ(b.program.compiled.text, own.text) << e.path();
    ++compared;
  }
  // Without this the test would also pass when the folder held no examples or when none of them
  // compiled.
  EXPECT_GT(compared, 5);
}

// The printed text tells which main ran. The replacement calls the submission's gcd: gcd(12, 18)
// goes through (18, 12), (12, 6) and (6, 0) to 6, so the rest of the submission is still there.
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
    std::string source, main;
    grader::Cause cause;
    std::string message;
    int mainline;
  };
  using grader::Cause;
  const std::vector<Case> cases = {
      {submission, "gcd(a, b)\n  return 1\nmain()\n  print(gcd(1, 2))\n", Cause::testmain,
       "the test's main defines gcd, which the submission defines too: rename it in the test", 0},
      {submission, "count\nmain()\n  print(1)\n", Cause::testmain,
       "error: the global 'count' is declared a second time [redefine global name]", 1},
      {submission, "main()\n  x = 1\n  print(gcd(x, 2)\n", Cause::testmain,
       "error: missing ')' to close the items of print [missing tkRPAREN]", 3},
      // A function the test calls and the submission lacks is the student's to write...
      {submission, "main()\n  print(sweep(1))\n", Cause::missing,
       "the submission has no function 'sweep', which the test's main calls", 0},
      // ... unless the test's own main defines it, below its call.
      {submission, "main()\n  print(helper(1))\nhelper(x)\n  return x\n", Cause::testmain,
       "error: unknown function 'helper' [unknown function]", 2},
      {"main()\n  x = (1\n", "main()\n  print(1)\n", Cause::compile,
       "the submission does not compile: s.vn:2:9: error: missing ')' to close the parenthesised expression [missing "
       "tkRPAREN]",
       0},
  };
  for (const Case& c : cases) {
    const grader::Built b = grader::buildfortest("s.vn", Kind::source, c.source, c.main);
    EXPECT_EQ(b.cause, c.cause) << c.main;
    EXPECT_EQ(b.message, c.message) << c.main;
    EXPECT_EQ(b.mainline, c.mainline) << c.main;
    EXPECT_EQ(b.program.failed, toolchain::Stage::compile);
  }
  const grader::Built asm_ =
      grader::buildfortest("s.vn", Kind::source, "add(x)\n  return x\nmain()\n  add(1)\n", std::nullopt);
  EXPECT_EQ(asm_.program.failed, toolchain::Stage::assemble);
  EXPECT_EQ(asm_.cause, Cause::assemble);
  // The checks name the cause that the assembler's "duplicate label" hides.
  EXPECT_EQ(asm_.message,
            "the assembler refuses the compiled program: s.vn:1:1: error: the function 'add' has the name of the "
            "assembler's instruction ADD");
  const grader::Built inline_ =
      grader::buildfortest("s.vn", Kind::source, "asm()\nmain()\n  asm(\"frob r1\")\n", std::nullopt);
  EXPECT_EQ(inline_.program.failed, toolchain::Stage::assemble);
  EXPECT_EQ(inline_.message.rfind("the assembler refuses the compiled program: s.vn:3:", 0), 0u) << inline_.message;
}

TEST(Build, GlobalsOfTheProgram) {
  const grader::Built b = grader::buildfortest("s.vn", Kind::source, submission, std::nullopt);
  ASSERT_EQ(b.globals.size(), 2u);
  EXPECT_EQ(b.globals[0].name, "count");
  EXPECT_EQ(b.globals[0].address, 5000);
  EXPECT_EQ(b.globals[0].words, 1);
  EXPECT_EQ(b.globals[1].name, "table");
  EXPECT_EQ(b.globals[1].address, 5001);
  EXPECT_EQ(b.globals[1].words, 3);
}

// The checks judge the program a test builds, as `vorn run` would judge it: the submission's
// own main counts only where it runs, the test's main never, and an error keeps it from running.
TEST(Build, TheChecksJudgeTheProgramTheTestBuilds) {
  struct Case {
    std::string what, source;
    std::size_t own, withmain;  // warnings with its own main, and with a test's
  };
  const std::string helper = "f(a, b)\n  return a + b\n";
  const std::vector<Case> cases = {
      {"none", helper + "main()\n  print(f(1, 2))\n", 0, 0},
      {"an unread local in main", helper + "main()\n  x = 1\n  print(f(1, 2))\n", 1, 0},
      {"a call short of an argument in main", helper + "main()\n  print(f(1))\n", 1, 0},
      {"&& and || in main", helper + "main()\n  print(1 || 0 && 1)\n", 1, 0},
      {"a chained comparison in main", helper + "main()\n  print(1 < 2 < 3)\n", 1, 0},
      {"an unread local in a function", "f(a, b)\n  x = 1\n  return a + b\nmain()\n  print(f(1, 2))\n", 1, 1},
      {"&& and || in a function", "f(a, b)\n  return a || b && a\nmain()\n  print(f(1, 2))\n", 1, 1},
      {"a byte-order mark", "\xEF\xBB\xBF" + helper + "main()\n  print(f(1, 2))\n", 1, 1},
  };
  // The test's main has faults of its own, which are the teacher's and cost nothing.
  const std::string main = "main()\n  y = 2\n  print(f(1), 1 || 0 && 1)\n";
  for (const Case& c : cases) {
    EXPECT_EQ(grader::buildfortest("s.vn", Kind::source, c.source, std::nullopt).warnings.size(), c.own) << c.what;
    const grader::Built b = grader::buildfortest("s.vn", Kind::source, c.source, main);
    EXPECT_EQ(b.cause, grader::Cause::none) << c.what << ": " << b.message;
    EXPECT_EQ(b.warnings.size(), c.withmain) << c.what;
  }
  // A warning names its place and says what it is.
  const grader::Built w = grader::buildfortest("s.vn", Kind::source, cases[5].source, main);
  ASSERT_EQ(w.warnings.size(), 1u);
  EXPECT_EQ(w.warnings[0], "s.vn:2:3: warning: 'x' is assigned but never read: a misspelt name?");
  // A declaration and a definition of different parameter counts: vorn run refuses it.
  const std::string mismatched = "f(a)\nf(a, b)\n  return a\nmain()\n  print(f(1, 2))\n";
  for (const std::optional<std::string>& m : {std::optional<std::string>(), std::optional<std::string>(main)}) {
    const grader::Built e = grader::buildfortest("s.vn", Kind::source, mismatched, m);
    EXPECT_EQ(e.cause, grader::Cause::checks);
    EXPECT_EQ(e.message,
              "the program has an error of the checks, which vorn run refuses to run: s.vn:2:1: error: 'f' has 2 "
              "parameters here, but 1 where it is first declared (line 1)");
  }
}

}  // namespace
