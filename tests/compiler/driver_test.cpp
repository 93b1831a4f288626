// resetcompiler: a source compiled after another one in the same process comes out as it
// does from a fresh process of the built compile, whatever state the first run left.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "harness.hpp"

namespace compiler {
namespace {

// What the built compile prints for a source, and its exit status as the error exit
// carries it (the shell sees -1 as 255).
Result freshprocess(const std::string& source) {
  const std::string path = ::testing::TempDir() + "compile_fresh.vn";
  std::ofstream(path, std::ios::binary) << source;
  std::FILE* pipe = popen(("'" COMPILE_PATH "' '" + path + "'").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  Result r{"", 0};
  if (pipe == nullptr) return r;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) != 0;) r.out.append(chunk, n);
  const int code = WEXITSTATUS(pclose(pipe));
  r.status = code == 255 ? errorStatus : code;
  return r;
}

struct ResetCase {
  const char* what;    // the state the first source leaves behind
  std::string first;   // compiled first, whatever its outcome
  std::string second;  // compiled next; must come out as from a fresh process
};

TEST(Driver, ASecondSourceComesOutAsFromAFreshProcess) {
  const std::string calls = "f(a)\n  return a\ng(a)\n  return a * 2\nmain()\n";
  const ResetCase cases[] = {
      // The first run's (+ 2 0) lies in the cells where the second run builds (call g 2):
      // a remembered "no call there" would leave f(1)'s value in retval across g's call.
      {"what the call memo learnt", calls + "  x = f(1) + (2 + 0)\n", calls + "  x = f(1) + g(2)\n  print(x)\n"},
      {"held text of a function that failed", "p\nmain()\n  x = 1\n  p = &x\n", "main()\n  print(\"ok\\n\")\n"},
      {"open indentation levels and entries left on the parser stacks",
       "main()\n  if (1)\n    if (2)\n      x = (1 + (2 * h(3,\n", "main()\n  x = 1\n  while (x < 3)\n    x = x + 1\n"},
      {"labels, strings, globals and constants", "a, b[3]\ndef K 4\nmain()\n  if (a)\n    print(\"x\\n\", K)\n",
       "c\nmain()\n  if (c)\n    print(\"y\", c)\n"},
      {"a macro expansion stopped at its depth limit", "def m(x) return m(x) + 1\nmain()\n  return m(1)\n",
       "def sq(x) return x * x\nmain()\n  print(sq(3))\n"},
      {"a line cut in the middle of its piece", "main()\n  x = " + std::string(1500, '7') + "\n", "main()\n  x = 7\n"},
  };
  for (const ResetCase& c : cases) {
    compiletext(c.first);
    const Result second = compiletext(c.second);
    const Result fresh = freshprocess(c.second);
    EXPECT_EQ(fresh.status, 0) << c.what << ":\n" << fresh.out;
    EXPECT_EQ(second.out, fresh.out) << c.what;
    EXPECT_EQ(second.status, fresh.status) << c.what;
  }
}

}  // namespace
}  // namespace compiler
