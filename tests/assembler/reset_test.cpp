// The reset: a run after another in the same process is exactly the run that the built
// vornax makes from its start state, whatever the run before it left behind.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assemble.hpp"

namespace {

namespace fs = std::filesystem;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The built vornax on a text, as prog.s in a folder of its own: what it printed, its exit
// status, its listing and its object file (empty where it wrote none).
Assembly runvornax(const std::string& text) {
  std::string name = (fs::temp_directory_path() / "vornaxresetXXXXXX").string();
  const fs::path dir = mkdtemp(name.data());
  std::ofstream(dir / "prog.s", std::ios::binary) << text;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("stdout.txt", "w", stdout) == nullptr) _exit(120);
    execl(VORNAX_PATH, VORNAX_PATH, "prog.s", static_cast<char*>(nullptr));
    _exit(121);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Assembly a;
  a.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  a.out = readfile(dir / "stdout.txt");
  a.listing = readfile(dir / "prog-lis.txt");
  a.object = readfile(dir / "prog.obj");
  fs::remove_all(dir);
  return a;
}

TEST(Reset, ARunAfterAnotherIsTheRunOfAFreshVornax) {
  struct Case {
    const char* what;
    std::string first;   // run first, in the same process
    std::string second;  // then this, compared with the built vornax on it
  };
  const Case cases[] = {
      {"names and fix-ups left by the first run",
       ".symbol k 7\n.code 100\njmp later\nld r1 k\n:later trap r0 #0\n.data 5000\nk later\n.end\n",
       ".symbol\n.code 100\nmov r1 #k\njmp later\n.data 5000\n9\n.end\n"},
      {"fix-ups, a longer code section and more data words",
       std::string(".symbol\n.code 0\njmp a\n")
           .append(300, ' ')
           .append("\n:a add r1 r2 #3\nld r1 @a r2\njmp a\n"
                   ".data 6000\n1 2 3 4 5 6 7 8 9 a\n.end\n"),
       ".symbol\n.code 0\n:b st r1 +r2 r3\njf r1 b\n.data 6000\n-1 b\n.end\n"},
      {"a run that ended in the middle of a line", ".symbol .code 0 foo r1 r2 .data 0 .end\n",
       ".symbol\n.code 0\nnop\n"},
      {"a table filled to its limit", withnames(438, ".code 0 .data 0 .end\n"),
       withnames(20, ".code 0 :x jmp y :y .data 0 x y .end\n")},
  };
  for (const Case& c : cases) {
    assemble(c.first);
    const Assembly again = assemble(c.second);
    const Assembly fresh = runvornax(c.second);
    EXPECT_EQ(again.out, fresh.out) << c.what;
    EXPECT_EQ(again.status, fresh.status) << c.what;
    EXPECT_EQ(again.listing, fresh.listing) << c.what;
    EXPECT_EQ(again.object, fresh.object) << c.what;
  }
}

}  // namespace
