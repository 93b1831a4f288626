// The three programs at and just past every fixed limit, and with output that cannot be
// written. At a limit a program works; one past it, it prints its one-line message and ends
// with its error status. Each case runs the built program in a fresh folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;     // exit status, or -1 if the program did not exit normally
  std::string output;  // what it wrote to standard output
  std::string error;   // what it wrote to standard error (always empty)
};

struct Options {
  long filelimit = 0;       // > 0: largest file the program may write, in bytes
  bool fullstdout = false;  // standard output on the full device
};

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder for one case, removed afterwards.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "vornlimitsXXXXXX").string();
    path_ = mkdtemp(name.data());
  }
  ~Folder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  bool has(const std::string& name) const { return fs::exists(path_ / name); }
  // What the folder holds, by name in order.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(path_)) all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }

 private:
  fs::path path_;
};

// Runs a program in the folder with one argument.
Result run(const char* program, const Folder& dir, const std::string& arg, Options options = {}) {
  const fs::path out = dir.path() / ".stdout";
  const fs::path err = dir.path() / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    const int o = open(options.fullstdout ? "/dev/full" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(121);
    if (options.filelimit > 0) {
      // The program starts with the signal a write past the limit raises at its default,
      // which ends the process: each program must turn it into a failed write itself.
      signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{static_cast<rlim_t>(options.filelimit), static_cast<rlim_t>(options.filelimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execl(program, program, arg.c_str(), static_cast<char*>(nullptr));
    _exit(122);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!options.fullstdout) r.output = readfile(out);
  r.error = readfile(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string num(int n) { return std::to_string(n); }

constexpr int compileFailure = 255;  // compile's -1 as the shell sees it
constexpr int failure = 1;           // vornax and vornsim

// ---------------------------------------------------------------- compile

struct SourceCase {
  const char* what;
  std::string source;
  int status;
  std::string output;  // the whole output for a failure; for a success, a line it must hold
};

Result compilesource(const std::string& source, const Folder& dir) {
  dir.write("prog.vn", source);
  return run(COMPILE_PATH, dir, "prog.vn");
}

void expectcases(const std::vector<SourceCase>& cases) {
  for (const SourceCase& c : cases) {
    Folder dir;
    const Result r = compilesource(c.source, dir);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.output.substr(0, 400);
    if (c.status == 0) {
      EXPECT_NE(r.output.find(c.output), std::string::npos) << c.what;
    } else {
      // The message is the last line; an error found while generating code follows the
      // text written before it.
      ASSERT_GE(r.output.size(), c.output.size()) << c.what << ": " << r.output;
      EXPECT_EQ(r.output.substr(r.output.size() - c.output.size()), c.output) << c.what;
    }
    EXPECT_EQ(r.error, "") << c.what;
  }
}

// A function body of `n` lines, each one statement.
std::string body(int n, const std::string& line) { return repeat("  " + line + "\n", n); }

// `n` global scalars, 50 to a line.
std::string globals(int n) {
  std::string text;
  for (int g = 0; g < n; ++g) text += "g" + num(g) + (g % 50 == 49 || g == n - 1 ? "\n" : ", ");
  return text;
}

// Statements nested `depth` levels deep by if headers, each one column deeper.
std::string nestedifs(int depth) {
  std::string text = "main()\n";
  for (int d = 1; d <= depth; ++d) text += std::string(static_cast<std::size_t>(d), ' ') + "if (1)\n";
  return text + std::string(static_cast<std::size_t>(depth + 1), ' ') + "x = 1\n";
}

TEST(CompileLimits, SourceLinesAndTokens) {
  expectcases({
      {"a string of 255 characters", "main()\n  print(\"" + std::string(255, 's') + "\")\n", 0, "mov r1 #115"},
      {"a string of 256 characters", "main()\n  print(\"" + std::string(256, 's') + "\")\n", compileFailure,
       "error token too long > 256 char\n"},
      {"a name of 31 characters", "main()\n  " + std::string(31, 'n') + " = 1\n", 0, "mov r1 #1"},
      {"a name of 32 characters", "main()\n  " + std::string(32, 'n') + " = 1\n", compileFailure,
       "line 2 near '" + std::string(32, 'n') + "' : name too long\n"},
      {"the largest number", "main()\n  x = 2147483647\n", 0, "add r1 r1 #-1"},
      {"a number past 32 bits", "main()\n  x = 2147483648\n", compileFailure,
       "line 2 near '2147483648' : number too large\n"},
  });
}

TEST(CompileLimits, LongLinesAreReadInPieces) {
  // A line of 997 characters with its line feed is one piece; one character more and the
  // line feed arrives as a piece of its own, which counts as a line.
  const std::string line997 = "  x = 1" + std::string(989, ' ') + "\n";
  const std::string line998 = "  x = 1" + std::string(990, ' ') + "\n";
  expectcases({
      {"a line of 997 characters", "main()\n" + line997 + "  y = )\n", compileFailure, "line 3 near 'y' : syntax\n"},
      {"a line of 998 characters", "main()\n" + line998 + "  y = )\n", compileFailure, "line 4 near 'y' : syntax\n"},
  });
}

TEST(CompileLimits, Indentation) {
  expectcases({
      {"99 levels", nestedifs(97), 0, "; (= #1 1 )"},
      {"100 levels", nestedifs(98), compileFailure, "line 100 near 'x' : indentation too deep\n"},
  });
}

TEST(CompileLimits, GlobalsAndLocals) {
  std::string locals26 = "main()\n";
  std::string locals27 = "main()\n";
  std::string locals99 = "f()\n";
  std::string locals100 = "f()\n";
  for (int i = 1; i <= 100; ++i) {
    const std::string line = "  v" + num(i) + " = " + num(i) + "\n";
    if (i <= 26) locals26 += line;
    if (i <= 27) locals27 += line;
    if (i <= 99) locals99 += line;
    locals100 += line;
  }
  expectcases({
      {"499 globals", globals(498) + "main()\n  g0 = 1\n", 0, " g497 5497\n"},
      {"500 globals", globals(499) + "main()\n  g0 = 1\n", compileFailure,
       "line 11 near 'main' : global symbol table full\n"},
      {"26 locals", locals26, 0, "mov r26 #26"},
      {"27 locals", locals27, compileFailure, "line 29 near '27' : too many locals\n"},
      {"99 locals", locals99 + "main()\n  return\n", compileFailure, "line 103 near 'main' : too many locals\n"},
      {"100 locals", locals100, compileFailure, "line 101 near 'v100' : local symbol table full\n"},
      {"globals up to the stack", "a[4999]\nb\nmain()\n  b = 1\n", 0, " b 9999\n"},
      {"globals past the stack", "a[4999]\nb[2]\nmain()\n  b = 1\n", compileFailure,
       "line 2 near '2' : out of data memory\n"},
  });
}

TEST(CompileLimits, ParserStacks) {
  std::string calls50 = "f(a)\n  return a\nmain()\n  x = ";
  std::string calls51 = calls50;
  calls50 += repeat("f(", 50) + "1" + repeat(")", 50) + "\n";
  calls51 += repeat("f(", 51) + "1" + repeat(")", 51) + "\n";
  expectcases({
      {"1996 statements in a block", "main()\n" + body(1996, "x = 1"), 0, "mov r1 #1"},
      {"1997 statements in a block", "main()\n" + body(1997, "x = 1"), compileFailure,
       "line 1998 near '1' : parser stack overflow\n"},
      {"50 nested calls", calls50, 0, "jal rads f"},
      {"51 nested calls", calls51, compileFailure, "line 4 near 'f' : string stack overflow\n"},
      // A macro's body is parsed but generates nothing until it is called: the sums need
      // more registers than a function has.
      {"49 nested sums", "def m() return " + repeat("1 + (", 49) + "1" + repeat(")", 49) + "\nmain()\n  return\n", 0,
       ":main"},
      {"50 nested sums", "def m() return " + repeat("1 + (", 50) + "1" + repeat(")", 50) + "\n", compileFailure,
       "line 1 near '1' : operator stack overflow\n"},
      // Each level holds two registers while the next is generated: r2..r19 serve 9 levels.
      {"registers for 9 nested sums", "main()\n  x = " + repeat("1 + (", 9) + "1" + repeat(")", 9) + "\n", 0,
       "add r19 r18 #1"},
      {"registers for 10 nested sums", "main()\n  x = " + repeat("1 + (", 10) + "1" + repeat(")", 10) + "\n",
       compileFailure, "line 3 near '1' : out of registers\n"},
  });
}

TEST(CompileLimits, CellStore) {
  // 49993 cells hold 3000 lines a = b + c * 3 and not quite their two functions.
  std::string fits = "a, b, c\n";
  std::string overflows = fits;
  for (int f = 0; f < 2; ++f) {
    fits += "f" + num(f) + "()\n" + body(1460, "a = b + c * 3");
    overflows += "f" + num(f) + "()\n" + body(1600, "a = b + c * 3");
  }
  expectcases({
      {"2920 statements", fits + "main()\n  return\n", 0, ":f1"},
      {"3200 statements", overflows, compileFailure, "line 3028 near 'c' : out of memory cell\n"},
  });
}

// ---------------------------------------------------------------- vornax

Result assemble(const std::string& text, const Folder& dir, Options options = {}) {
  dir.write("prog.s", text);
  return run(VORNAX_PATH, dir, "prog.s", options);
}

std::string program(const std::string& symbols, const std::string& code, const std::string& data) {
  return ".symbol\n" + symbols + ".code 100\n" + code + ".data 5000\n" + data + ".end\n";
}

TEST(VornaxLimits, AtAndPastEachTable) {
  std::string names438;
  for (int n = 0; n < 438; ++n) names438 += " n" + num(n) + " " + num(n) + "\n";
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"438 names", program(names438, "", ""), 0, ""},
      {"439 names", program(names438, " jmp later\n", ""), failure,
       "line 441 error: too many symbols, increase table size\n symbol LATER\n"},
      {"999 data words", program("", "", repeat(" 7\n", 999)), 0, ""},
      {"1000 data words", program("", "", repeat(" 7\n", 1000)), failure,
       "line 1004 error: out of memory symbol .END\n"},
      {"5000 code words", ".symbol\n.code 0\n" + repeat(" ret r1\n", 5000) + ".data 5000\n.end\n", 0, ""},
      {"5001 code words", ".symbol\n.code 0\n" + repeat(" ret r1\n", 5001) + ".data 5000\n.end\n", failure,
       "line 5003 error: code address out of range symbol RET\n"},
      {"a line of 198 characters", program("", " ret r1" + std::string(191, ' ') + "\n nop\n", ""), failure,
       "line 4 error: undefine op symbol NOP\n"},
      {"a line of 199 characters", program("", " ret r1" + std::string(192, ' ') + "\n nop\n", ""), failure,
       "line 5 error: undefine op symbol NOP\n"},
      {"the last data address", ".symbol\n.code 100\n.data 19999\n 1\n.end\n", 0, ""},
      {"past the last data address", ".symbol\n.code 100\n.data 19999\n 1 2\n.end\n", failure,
       "line 4 error: data address out of range symbol 2\n"},
  };
  for (const Case& c : cases) {
    Folder dir;
    const Result r = assemble(c.text, dir);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.output, c.output) << c.what;
    EXPECT_EQ(r.error, "") << c.what;
    EXPECT_EQ(dir.has("prog.obj"), c.status == 0) << c.what;
  }
}

TEST(VornaxLimits, TheLongestNamesAFolderTakes) {
  // A base name of 247 characters: its listing's name (base-lis.txt) is the longest the
  // folder takes, and no temporary name may be longer than that.
  for (const std::size_t length : {247u, 248u}) {
    Folder dir;
    const std::string base(length, 'p');
    dir.write(base + ".s", program("", " trap r0 #0\n", " 7\n"));
    const Result r = run(VORNAX_PATH, dir, base + ".s");
    EXPECT_EQ(r.error, "") << length;
    if (length == 247) {
      EXPECT_EQ(r.status, 0) << length;
      EXPECT_EQ(r.output, "") << length;
      EXPECT_EQ(readfile(dir.path() / (base + ".obj")), "586417,\n100, 1,\n51, 0, 0, 0,\n5000, 1,\n7, \n0\n");
      EXPECT_EQ(readfile(dir.path() / (base + "-lis.txt")), "100:  trap r0 #0\n");
      EXPECT_EQ(dir.names().size(), 3u);  // no temporary file left
    } else {
      EXPECT_EQ(r.status, failure) << length;
      EXPECT_EQ(r.output, "error: cannot create " + base + "-lis.txt\n") << length;
      EXPECT_EQ(dir.names().size(), 1u);
    }
  }
}

// A file-size limit makes vornax's writes fail: it reports the file, keeps an older object
// file, leaves the listing as far as it was written and no temporary file.
TEST(VornaxOutputFaults, AnObjectFileThatCannotBeWrittenKeepsTheOlderOne) {
  // The listing (one line) fits in 4096 bytes; the object file with its 999 data words
  // does not.
  for (const bool older : {false, true}) {
    Folder dir;
    if (older) dir.write("prog.obj", "older\n");
    const Result r = assemble(program("", " ret r1\n", repeat(" 1234567\n", 999)), dir, {.filelimit = 4096});
    EXPECT_EQ(r.status, failure) << older;
    EXPECT_EQ(r.output, "error: cannot write prog.obj\n") << older;
    EXPECT_EQ(r.error, "") << older;
    EXPECT_EQ(readfile(dir.path() / "prog-lis.txt"), "100:  ret r1\n") << older;
    if (older) {
      EXPECT_EQ(readfile(dir.path() / "prog.obj"), "older\n");
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog-lis.txt", "prog.obj", "prog.s"}));
    } else {
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog-lis.txt", "prog.s"}));
    }
  }
}

TEST(VornaxOutputFaults, AListingThatCannotBeWrittenIsKeptAsFarAsItWent) {
  Folder dir;
  dir.write("prog.obj", "older\n");
  std::string listing;
  for (int a = 100; a < 500; ++a) listing += num(a) + ":  ret r1\n";
  const Result r = assemble(program("", repeat(" ret r1\n", 400), ""), dir, {.filelimit = 1024});
  EXPECT_EQ(r.status, failure);
  EXPECT_EQ(r.output, "error: cannot write prog-lis.txt\n");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(readfile(dir.path() / "prog-lis.txt"), listing.substr(0, 1024));
  EXPECT_EQ(readfile(dir.path() / "prog.obj"), "older\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog-lis.txt", "prog.obj", "prog.s"}));
}

// ---------------------------------------------------------------- vornsim

Result simulate(const std::string& object, const Folder& dir, Options options = {}) {
  dir.write("prog.obj", object);
  return run(VORNSIM_PATH, dir, "prog.obj", options);
}

TEST(VornsimLimits, MemoryInstructionsAndHeap) {
  struct Case {
    const char* what;
    std::string object;
    int status;
    std::string output;
  };
  const std::string stop = "51, 0, 0, 0,\n";
  const std::vector<Case> cases = {
      {"code at the last word", "586417,\n19999, 1,\n" + stop + "5000, 0,\n0\n", 1,
       "load prog.obj\nerror: undefine op at 100\n"},
      {"code past the last word", "586417,\n19999, 2,\n" + stop + stop + "5000, 0,\n0\n", 1,
       "load prog.obj\nbad object file"},
      {"load from the last word", "586417,\n100, 3,\n2, 1, 0, 19999,\n51, 1, 0, 1,\n" + stop + "19999, 1,\n42, \n0\n",
       0, "load prog.obj\n42stop, core 0 execute 3 inst.\n"},
      {"load past the last word", "586417,\n100, 2,\n2, 1, 0, 20000,\n" + stop + "5000, 0,\n0\n", 1,
       "load prog.obj\nerror: address out of range at 100\n"},
      {"both cores at the instruction limit", "586417,\n100, 2,\n51, 0, 0, 15,\n9, 0, 0, 101,\n20, 1,\n101, \n0\n", 0,
       "load prog.obj\n"},
      {"the whole heap, then nothing",
       "586417,\n100, 7,\n15, 1, 0, 4999,\n51, 1, 0, 14,\n51, 27, 0, 1,\n15, 1, 0, 1,\n"
       "51, 1, 0, 14,\n51, 27, 0, 1,\n" +
           stop + "5000, 0,\n0\n",
       0, "load prog.obj\n150000stop, core 0 execute 7 inst.\n"},
  };
  for (const Case& c : cases) {
    Folder dir;
    const Result r = simulate(c.object, dir);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.output, c.output) << c.what;
    EXPECT_EQ(r.error, "") << c.what;
  }
}

// ---------------------------------------------------------------- standard output refused

TEST(OutputFaults, NoProgramSucceedsWhenItsOutputIsLost) {
  Folder dir;
  dir.write("prog.vn", "main()\n  print(\"hi\")\n");
  dir.write("prog.s", program("", " trap r0 #0\n", ""));
  dir.write("bad.s", ".code\n");
  dir.write("prog.obj", "586417,\n100, 1,\n51, 0, 0, 0,\n5000, 0,\n0\n");
  const Options full{.fullstdout = true};
  EXPECT_EQ(run(COMPILE_PATH, dir, "prog.vn", full).status, compileFailure);
  EXPECT_EQ(run(VORNAX_PATH, dir, "bad.s", full).status, failure);
  EXPECT_EQ(run(VORNSIM_PATH, dir, "prog.obj", full).status, failure);
  // vornax prints nothing on success, so losing standard output loses nothing.
  EXPECT_EQ(run(VORNAX_PATH, dir, "prog.s", full).status, 0);
}

TEST(OutputFaults, AFileSizeLimitOnStandardOutputFailsTheRun) {
  // Both print far more than the limit: compile the assembly text, vornsim a "7" per loop.
  Folder dir;
  dir.write("prog.vn", "main()\n" + body(200, "x = 1"));
  dir.write("prog.obj", "586417,\n100, 3,\n15, 1, 0, 7,\n51, 1, 0, 1,\n9, 0, 0, 101,\n5000, 0,\n0\n");
  const Options limited{.filelimit = 1024};
  const Result compiled = run(COMPILE_PATH, dir, "prog.vn", limited);
  EXPECT_EQ(compiled.status, compileFailure);
  EXPECT_EQ(compiled.output.size(), 1024u);
  EXPECT_EQ(compiled.error, "");
  const Result simulated = run(VORNSIM_PATH, dir, "prog.obj", limited);
  EXPECT_EQ(simulated.status, failure);
  EXPECT_EQ(simulated.output, "load prog.obj\n" + std::string(1024 - 14, '7'));
  EXPECT_EQ(simulated.error, "");
}

}  // namespace
