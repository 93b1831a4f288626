// The watch of a run: what it finds at which line, that it changes neither the output nor
// how the run ends, that under werror its first finding ends the run at the instruction,
// and that its state saved beside a snapshot runs on the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "run/session.hpp"
#include "run/watch.hpp"
#include "text/files.hpp"
#include "text/memfile.hpp"

namespace {

namespace fs = std::filesystem;

toolchain::Program built(const std::string& source) {
  toolchain::Program p = toolchain::build("prog.vn", toolchain::Kind::source, source);
  EXPECT_EQ(p.failed, toolchain::Stage::none) << source;
  return p;
}

struct Watched {
  std::string output;
  int status = 0;
  long steps = 0;
  std::vector<toolchain::WatchFinding> findings;
};

// Runs a program with the watch (or without, for none).
Watched run(const toolchain::Program& p, bool watched, bool werror = false, int limit = 1000000) {
  toolchain::MemOut out;
  toolchain::Session s(out.file(), nullptr);
  EXPECT_TRUE(s.load(p.object));
  s.start(toolchain::RunOptions{limit, toolchain::Schedule::alternate, 0});
  const toolchain::CodeIndex index(p);
  toolchain::RunWatch w(p, index);
  toolchain::finishwatched(s, watched ? &w : nullptr, werror);
  return Watched{out.text(), s.status(), s.steps(), w.findings()};
}

TEST(RunWatch, EachFindingAtItsLineInItsWords) {
  struct Case {
    const char* what;
    std::string source;
    toolchain::WatchKind kind;
    int line;
    std::string words;
  };
  using enum toolchain::WatchKind;
  const Case cases[] = {
      {"a recursion without end runs the frames into the heap",
       "down(n)\n  if (n < 0)\n    return 0\n  return down(n + 1)\nmain()\n  print(down(0))\n", overflow, 4,
       "stack overflow: 1,500 nested calls of down() (from main() line 6); the frames ran into the heap at 15000"},
      {"two functions in turn, entered from a third",
       "g(n)\nf(n)\n  if (n < 0)\n    return 0\n  return g(n + 1)\ng(n)\n  return f(n)\nstart()\n  return f(0)\nmain()\n"
       "  print(start())\n",
       overflow, 7, "stack overflow: 1,799 nested calls of f() and g() (from start() line 9, from main() line 11)"},
      {"arguments waiting while a recursion runs fill the argument stack",
       "f(a, b)\n  return a + b\ndown(n)\n  if (n < 0)\n    return 0\n  return f(n, down(n + 1))\nmain()\n"
       "  print(down(0))\n",
       overflow, 6, "stack overflow: 500 nested calls of down() (from main() line 8); the argument stack ran into the "
                    "frames at 10501"},
      {"a store one past an array's end",
       "marks[5]\ntotal\nmain()\n  i = 0\n  while (i <= 5)\n    marks[i] = 7\n    i = i + 1\n  print(total)\n", outside,
       6, "a store past the end of 'marks': index 5 of an array of 5 elements (0 to 4) overwrote 'total'"},
      {"a store before an array's start, into another array",
       "a[2]\nb[3]\nmain()\n  i = 0 - 2\n  b[i] = 1\n", outside, 5,
       "a store before the start of 'b': index -2 of an array of 3 elements (0 to 2) overwrote element 0 of 'a'"},
      {"a local read on a path that did not assign it",
       "f(c)\n  if (c)\n    x = 5\n  return x\nmain()\n  print(f(1), f(0))\n", unset, 4,
       "'x' is read before any statement of this call of f() assigned it: it holds whatever its register r2 held"},
      {"a local a call read before it, though the call before assigned it",
       "count(k)\n  if (k)\n    n = 0\n  n = n + 1\n  return n\nmain()\n  print(count(1), count(0))\n", unset, 4,
       "'n' is read before any statement of this call of count() assigned it"},
      {"core 1 started where no label stands",
       "main()\n  syscall(15, 0)\n  print(1)\n", badstart, 2,
       "core 1 was started at address 0, which is no label of the program (word 20 held it when trap 15 read it)"},
  };
  for (const Case& c : cases) {
    const toolchain::Program p = built(c.source);
    const Watched w = run(p, true);
    ASSERT_FALSE(w.findings.empty()) << c.what;
    const toolchain::WatchFinding& f = w.findings.front();
    EXPECT_EQ(f.kind, c.kind) << c.what;
    EXPECT_EQ(f.line, c.line) << c.what;
    EXPECT_NE(f.message.find(c.words), std::string::npos) << c.what << ": " << f.message;
    // What the program prints and how its run ends are the same without the watch.
    const Watched plain = run(p, false);
    EXPECT_EQ(w.output, plain.output) << c.what;
    EXPECT_EQ(w.status, plain.status) << c.what;
    EXPECT_EQ(w.steps, plain.steps) << c.what;
  }
}

// The examples run as they are meant to, with nothing for the watch to say; a local a
// macro or a call of the function assigned before is no finding.
TEST(RunWatch, CorrectProgramsGiveNoFinding) {
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".vn") continue;
    const toolchain::Result<std::string> text = toolchain::readwhole(entry.path().string());
    ASSERT_TRUE(text);
    const toolchain::Program p = toolchain::build(entry.path().string(), toolchain::Kind::source, *text);
    if (p.failed != toolchain::Stage::none) continue;
    const Watched w = run(p, true, false, toolchain::defaultLimit);
    EXPECT_TRUE(w.findings.empty()) << entry.path() << ": " << w.findings.front().message;
  }
  const char* fine[] = {
      "def swap(a, b, t)\n  t = a\n  a = b\n  b = t\nmain()\n  x = 1\n  y = 2\n  swap(x, y, t)\n  print(x, y)\n",
      "f(n)\n  if (n == 0)\n    return 0\n  return f(n - 1) + 1\nmain()\n  print(f(400))\n",
      "a[4]\nmain()\n  i = 0\n  while (i < 4)\n    a[i] = i\n    i = i + 1\n  print(a[3])\n",
  };
  for (const char* source : fine) EXPECT_TRUE(run(built(source), true).findings.empty()) << source;
}

// Under werror the first finding ends the run as a run-time error at its instruction.
TEST(RunWatch, UnderWerrorTheFirstFindingEndsTheRun) {
  const toolchain::Program p =
      built("marks[5]\ntotal\nmain()\n  print(1)\n  i = 5\n  marks[i] = 7\n  print(total)\n");
  toolchain::MemOut out;
  toolchain::Session s(out.file(), nullptr);
  ASSERT_TRUE(s.load(p.object));
  s.start({});
  const toolchain::CodeIndex index(p);
  toolchain::RunWatch w(p, index);
  toolchain::finishwatched(s, &w, true);
  EXPECT_EQ(s.status(), toolchain::runFault);
  ASSERT_NE(s.fault(), nullptr);
  EXPECT_TRUE(s.fault()->watched);
  ASSERT_EQ(w.findings().size(), 1u);
  EXPECT_EQ(s.fault()->at, w.findings()[0].pc);
  EXPECT_EQ(s.steps(), w.findings()[0].step);
  EXPECT_EQ(s.core(0).end, toolchain::coreFault);
  EXPECT_EQ(out.text(), "1");  // the second print never ran
  const std::string shown = toolchain::render(w.diagnostic(w.findings()[0], toolchain::Severity::runtime));
  EXPECT_EQ(shown.rfind("prog.vn:6: run-time error: a store past the end of 'marks'", 0), 0u) << shown;
}

// A watch restored beside the session's snapshot finds again what it found from there.
TEST(RunWatch, ItsStateRunsOnFromASnapshot) {
  const toolchain::Program p =
      built("f(c)\n  if (c)\n    x = 5\n  return x\nmain()\n  print(f(1))\n  print(f(0))\n  print(f(0))\n");
  toolchain::Session s(nullptr, nullptr);
  ASSERT_TRUE(s.load(p.object));
  s.start({});
  const toolchain::CodeIndex index(p);
  toolchain::RunWatch w(p, index);
  toolchain::StepRecord r;
  for (int k = 0; k < 20 && s.step(&r); ++k) w.observe(r, s);
  const toolchain::Snapshot snapshot = s.save();
  const toolchain::WatchState saved = w.save();
  const toolchain::RunWatch copy = w;
  while (s.step(&r)) w.observe(r, s);
  const std::vector<toolchain::WatchFinding> first = w.findings();
  ASSERT_EQ(first.size(), 1u);  // told once, though two calls read it
  s.restore(snapshot);
  w.restore(saved);
  while (s.step(&r)) w.observe(r, s);
  ASSERT_EQ(w.findings().size(), first.size());
  EXPECT_EQ(w.findings()[0].step, first[0].step);
  EXPECT_EQ(w.findings()[0].message, first[0].message);
  EXPECT_TRUE(copy.findings().empty());
}

}  // namespace
