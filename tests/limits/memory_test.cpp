// The programs under a memory limit: a run either does what it does without the limit or
// ends with "memory exhausted" and its error status; never an abort, never a word on
// standard error. A function whose text outgrows what compile keeps in memory goes on in a
// temporary file, so that compile needs far less memory than its output.
//
// Memory limits cannot work under AddressSanitizer, which reserves terabytes of address space:
// the sanitizer build leaves these tests out.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Result {
  bool exited = false;  // it ended by exit, not by a signal
  int status = -1;
  std::string output;
  std::string error;
};

// Runs a program on one argument (none if it is empty) in dir, its address space and its
// files limited (0: no limit), standard output and standard error into files.
Result run(const char* program, const fs::path& dir, const std::string& arg, rlim_t memory, rlim_t filesize = 0) {
  const fs::path out = dir / ".stdout";
  const fs::path err = dir / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(121);
    if (memory != 0) {
      const rlimit limit{memory, memory};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (filesize != 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{filesize, filesize};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (arg.empty()) {
      execl(program, program, static_cast<char*>(nullptr));
    } else {
      execl(program, program, arg.c_str(), static_cast<char*>(nullptr));
    }
    _exit(122);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.exited = WIFEXITED(status);
  r.status = r.exited ? WEXITSTATUS(status) : -1;
  r.output = readfile(out);
  r.error = readfile(err);
  return r;
}

class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VORN_SANITIZED
    GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
#endif
    std::string name = (fs::temp_directory_path() / "vornmemoryXXXXXX").string();
    dir_ = mkdtemp(name.data());
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  fs::path dir_;
};

// A 30 KB source whose main prints 4000 strings of 255 characters through a macro: each
// string becomes 510 lines, some 23 MB of text for one function.
std::string bigfunction() {
  std::string text = "def s()\n  print(\"" + std::string(255, 'a') + "\")\nmain()\n";
  for (int block = 0; block < 4; ++block) {
    text += "  if (1)\n";
    for (int k = 0; k < 1000; ++k) text += "    s()\n";
  }
  return text;
}

constexpr int compileFailure = 255;
constexpr rlim_t megabyte = rlim_t{1} << 20;

TEST_F(Memory, AFunctionLargerThanTheMemoryLimitCompilesAsWithoutIt) {
  write("big.vn", bigfunction());
  const Result free = run(COMPILE_PATH, dir_, "big.vn", 0);
  ASSERT_EQ(free.status, 0) << free.output.substr(free.output.size() - 200);
  ASSERT_GT(free.output.size(), 20 * megabyte);
  const Result limited = run(COMPILE_PATH, dir_, "big.vn", 20 * megabyte);
  EXPECT_TRUE(limited.exited);
  EXPECT_EQ(limited.status, 0);
  EXPECT_TRUE(limited.output == free.output) << "the output differs under the limit";
  EXPECT_EQ(limited.error, "");
}

TEST_F(Memory, ASpillFileThatCannotGrowIsMemoryExhausted) {
  write("big.vn", bigfunction());
  const Result r = run(COMPILE_PATH, dir_, "big.vn", 0, 6 * megabyte);
  EXPECT_EQ(r.status, compileFailure);
  EXPECT_GE(r.output.size(), 17u);
  EXPECT_EQ(r.output.substr(r.output.size() - 17), "memory exhausted\n");
  EXPECT_EQ(r.error, "");
}

// The least memory in which the C library starts the program at all (below it the start-up
// code fails before any of the program's own code runs): a run without an argument prints
// the usage line.
rlim_t startup(const char* program, const fs::path& dir) {
  for (rlim_t limit = megabyte / 4;; limit += megabyte / 4) {
    const Result r = run(program, dir, "", limit);
    if (r.exited && r.error.empty() && r.output.rfind("usage", 0) == 0) return limit;
    if (limit > 64 * megabyte) return limit;
  }
}

// Under every limit from the least the program starts in up to enough, compile either does
// what it does without a limit or ends with its message and its error status.
TEST_F(Memory, EveryLimitEndsInTheOutputOrTheMessage) {
  write("big.vn", bigfunction());
  const Result free = run(COMPILE_PATH, dir_, "big.vn", 0);
  int exhausted = 0;
  for (rlim_t limit = startup(COMPILE_PATH, dir_); limit <= 24 * megabyte; limit += megabyte) {
    const Result r = run(COMPILE_PATH, dir_, "big.vn", limit);
    EXPECT_TRUE(r.exited) << limit;
    EXPECT_EQ(r.error, "") << limit;
    if (r.status == 0) {
      EXPECT_TRUE(r.output == free.output) << limit;
    } else {
      EXPECT_EQ(r.status, compileFailure) << limit;
      const bool message = r.output.size() >= 17 && r.output.substr(r.output.size() - 17) == "memory exhausted\n";
      EXPECT_TRUE(message || r.output.empty()) << limit << ": " << r.output.substr(0, 200);
      exhausted += message;
    }
  }
  EXPECT_GT(exhausted, 0) << "no limit was small enough to exhaust the memory";
}

// vornax on its largest legal input under every limit from the least it starts in.
TEST_F(Memory, VornaxUnderEveryLimitAssemblesOrSaysSo) {
  std::string text = ".symbol\n.code 100\n";
  for (int k = 0; k < 4000; ++k) text += ":l" + std::to_string(k % 400) + "x" + std::to_string(k) + "\n jmp l0x0\n";
  text += " trap r0 #0\n.data 5000\n.end\n";
  write("big.s", text);
  const Result free = run(VORNAX_PATH, dir_, "big.s", 0);
  ASSERT_EQ(free.status, 1) << free.output;  // more names than the table takes
  for (rlim_t limit = startup(VORNAX_PATH, dir_); limit <= 16 * megabyte; limit += megabyte) {
    const Result r = run(VORNAX_PATH, dir_, "big.s", limit);
    EXPECT_TRUE(r.exited) << limit;
    EXPECT_EQ(r.error, "") << limit;
    EXPECT_TRUE(r.output == free.output || r.output == "error: memory exhausted\n") << limit << ": " << r.output;
  }
}

}  // namespace
