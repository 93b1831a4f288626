// The disassembler. The text of single words, one row per opcode and shape; and whole object
// files, disassembled and assembled again by vornax, which must give back the same file byte
// for byte: every example and fixture through the built programs, generated programs, the
// largest file vornax writes, immediates beyond 16 bits and more jump targets than names.
// Files vornsim refuses get its message; hand-made words no form writes get a stand-in.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/assemble.hpp"
#include "capture.hpp"
#include "build/disassemble.hpp"
#include "isa.hpp"
#include "loader.hpp"
#include "machine.hpp"
#include "run.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t int32max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32min = std::numeric_limits<std::int32_t>::min();

// A file's whole text; "" when it cannot be read.
std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A number as the texts write it.
std::string num(std::int64_t n) { return std::to_string(n); }

// The pieces joined into one string: a chain of + that starts with a literal trips a false
// alarm of g++ 12.
template <typename... Pieces>
std::string cat(const Pieces&... pieces) {
  std::string text;
  ((text += pieces), ...);
  return text;
}

// ---------------------------------------------------------------- running the toolchain

// A fresh folder for one case, removed afterwards.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "vorndisXXXXXX").string();
    path_ = mkdtemp(name.data());
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  fs::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  fs::path path_;
};

struct Result {
  int status = -1;     // exit status, or -1 if the program did not exit normally
  std::string output;  // its standard output
};

// Runs a built program in the folder with one argument.
Result run(const char* program, const Folder& dir, const std::string& arg) {
  const fs::path out = dir / ".stdout";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir((dir / ".").c_str()) != 0) _exit(120);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || dup2(o, 1) < 0) _exit(121);
    execl(program, program, arg.c_str(), static_cast<char*>(nullptr));
    _exit(122);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readfile(out)};
}

// The object file vornax writes in-process for a text it must accept.
std::string assembled(const std::string& text) {
  const Assembly a = assemble(text);
  EXPECT_EQ(a.status, 0) << a.out << "\n" << text.substr(0, 3000);
  return a.object;
}

// An object file disassembled and assembled again in-process.
std::string again(const std::string& object) {
  const toolchain::Disassembly d = toolchain::disassemble(object);
  EXPECT_EQ(d.error, "") << object.substr(0, 300);
  return assembled(d.text);
}

// What vornsim prints for an object file, run in-process.
std::string simulate(const std::string& object) {
  Capture out;
  static vornsim::Machine sim;
  vornsim::resetmachine(sim, out.file());
  std::FILE* f = textfile(object);
  try {
    vornsim::loadfile(sim, f);
    vornsim::startstate(sim);
    vornsim::run(sim);
  } catch (const vornsim::Exit&) {
    // The message is in the output.
  }
  std::fclose(f);
  return out.text();
}

// The memory vornsim's loader makes of an object file.
std::vector<std::int32_t> loaded(const std::string& object) {
  static vornsim::Machine sim;
  vornsim::resetmachine(sim, stdout);
  std::FILE* f = textfile(object);
  vornsim::loadfile(sim, f);
  std::fclose(f);
  return std::vector<std::int32_t>(sim.mem.begin(), sim.mem.end());
}

// A text's lines without their line ends.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) all.push_back(l);
  return all;
}

// Whether the text holds the line exactly.
bool hasline(const std::string& text, const std::string& wanted) {
  for (const std::string& l : lines(text)) {
    if (l == wanted) return true;
  }
  return false;
}

// An object file from its numbers: code lines of four numbers, then data words.
std::string objectfile(std::int32_t codestart, const std::vector<std::array<std::int32_t, 4>>& code,
                       std::int32_t datastart, const std::vector<std::int32_t>& data) {
  std::string text = cat("586417,\n", num(codestart), ", ", num(static_cast<std::int64_t>(code.size())), ",\n");
  for (const auto& c : code) text += num(c[0]) + ", " + num(c[1]) + ", " + num(c[2]) + ", " + num(c[3]) + ",\n";
  text += num(datastart) + ", " + num(static_cast<std::int64_t>(data.size())) + ",\n";
  for (const std::int32_t d : data) text += num(d) + ", \n";
  return text + "0\n";
}

// ---------------------------------------------------------------- one word

TEST(InstructionText, EveryOpcodeAndShapeAndVornaxReadsItBack) {
  struct Case {
    isa::Fields f;
    const char* text;
  };
  const Case cases[] = {
      {{isa::opLD, 1, 0, 5000}, "ld r1 5000"},
      {{isa::opLD, 31, 0, -32768}, "ld r31 -32768"},
      {{isa::opLDD, 1, 30, -3}, "ld r1 @-3 r30"},
      {{isa::opST, 4, 0, 77}, "st r4 77"},
      {{isa::opSTD, 4, 30, 32767}, "st r4 @32767 r30"},
      {{isa::opLDX, 1, 2, 3}, "ld r1 +r2 r3"},
      {{isa::opSTX, 28, 29, 31}, "st r28 +r29 r31"},
      {{isa::opJAL, 27, 0, 101}, "jal r27 101"},
      {{isa::opJT, 1, 0, 0}, "jt r1 0"},
      {{isa::opJF, 1, 0, 100}, "jf r1 100"},
      {{isa::opJF, 0, 0, -7}, "jmp -7"},
      {{isa::opRET, 27, 0, 0}, "ret r27"},
      {{isa::opTRAP, 0, 0, 0}, "trap r0 #0"},
      {{isa::opTRAP, 1, 0, -1}, "trap r1 #-1"},
      {{isa::opPUSH, 29, 5, 0}, "push r29 r5"},
      {{isa::opPOP, 29, 6, 0}, "pop r29 r6"},
      {{isa::opORI, 30, 0, 10500}, "mov r30 #10500"},
      {{isa::opOR, 1, 0, 2}, "mov r1 r2"},
      {{isa::opADDI, 1, 2, -1}, "add r1 r2 #-1"},
      {{isa::opSUBI, 3, 3, 1}, "sub r3 r3 #1"},
      {{isa::opMULI, 1, 2, 3}, "mul r1 r2 #3"},
      {{isa::opDIVI, 1, 2, 4}, "div r1 r2 #4"},
      {{isa::opANDI, 1, 2, 5}, "and r1 r2 #5"},
      {{isa::opORI, 1, 2, 6}, "or r1 r2 #6"},
      {{isa::opXORI, 1, 2, 7}, "xor r1 r2 #7"},
      {{isa::opEQI, 1, 2, 8}, "eq r1 r2 #8"},
      {{isa::opNEI, 1, 2, 9}, "ne r1 r2 #9"},
      {{isa::opLTI, 1, 2, 10}, "lt r1 r2 #10"},
      {{isa::opLEI, 1, 2, 11}, "le r1 r2 #11"},
      {{isa::opGTI, 1, 2, 12}, "gt r1 r2 #12"},
      {{isa::opGEI, 1, 2, 13}, "ge r1 r2 #13"},
      {{isa::opSHLI, 1, 2, 14}, "shl r1 r2 #14"},
      {{isa::opSHRI, 1, 2, 15}, "shr r1 r2 #15"},
      {{isa::opMODI, 1, 2, 16}, "mod r1 r2 #16"},
      {{isa::opADD, 1, 2, 3}, "add r1 r2 r3"},
      {{isa::opSUB, 1, 2, 3}, "sub r1 r2 r3"},
      {{isa::opMUL, 1, 2, 3}, "mul r1 r2 r3"},
      {{isa::opDIV, 1, 2, 3}, "div r1 r2 r3"},
      {{isa::opAND, 1, 2, 3}, "and r1 r2 r3"},
      {{isa::opOR, 1, 2, 3}, "or r1 r2 r3"},
      {{isa::opXOR, 1, 2, 3}, "xor r1 r2 r3"},
      {{isa::opEQ, 1, 2, 3}, "eq r1 r2 r3"},
      {{isa::opNE, 1, 2, 3}, "ne r1 r2 r3"},
      {{isa::opLT, 1, 2, 3}, "lt r1 r2 r3"},
      {{isa::opLE, 1, 2, 3}, "le r1 r2 r3"},
      {{isa::opGT, 1, 2, 3}, "gt r1 r2 r3"},
      {{isa::opGE, 1, 2, 3}, "ge r1 r2 r3"},
      {{isa::opSHL, 1, 2, 3}, "shl r1 r2 r3"},
      {{isa::opSHR, 1, 2, 0}, "shr r1 r2 r0"},
      {{isa::opMOD, 31, 31, 31}, "mod r31 r31 r31"},
  };
  std::string program = ".symbol\n.code 100\n";
  for (const Case& c : cases) {
    EXPECT_EQ(toolchain::instructiontext(c.f), c.text);
    program += std::string(c.text) + "\n";
  }
  // Each text is the statement that vornax writes as that word.
  const std::string object = assembled(program + ".data 5000\n.end\n");
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const isa::Fields& f = cases[k].f;
    const std::string line = cat(num(f.op), ", ", num(f.r1), ", ", num(f.r2), ", ", num(f.imm), ",");
    EXPECT_EQ(codeline(object, static_cast<int>(k)), line) << cases[k].text;
  }
}

TEST(InstructionText, WordsThatNoFormWritesGetAComment) {
  struct Case {
    isa::Fields f;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, "; word 0 has no instruction (opcode 0)"},
      {{5, 1, 2, 3}, "; word 337772547 has no instruction (opcode 5)"},
      {{63, 31, 31, -1}, "; word -1 has no instruction (opcode 63)"},
      {{isa::opLD, 1, 7, 500}, "; word 69665268 has no instruction (r2 is 7 where ld leaves it 0)"},
      {{isa::opJF, 0, 1, 100}, "; word 604045412 has no instruction (r2 is 1 where jf leaves it 0)"},
      {{isa::opRET, 27, 0, 4}, "; word -882900988 has no instruction (imm is 4 where ret leaves it 0)"},
      {{isa::opTRAP, 1, 3, 1}, "; word -870121471 has no instruction (r2 is 3 where trap leaves it 0)"},
      {{isa::opPUSH, 29, 5, 1}, "; word -744161279 has no instruction (imm is 1 where push leaves it 0)"},
      {{isa::opADD, 1, 2, 40}, "; word -2145255384 has no instruction (imm is 40 where add takes a register 0..31)"},
      {{isa::opLDX, 1, 2, -1}, "; word -1071448065 has no instruction (imm is -1 where ldx takes a register 0..31)"},
  };
  for (const Case& c : cases) EXPECT_EQ(toolchain::instructiontext(c.f), c.text);

  // Exactly the opcodes without a form give the comment for an all-zero word of theirs.
  const std::vector<int> noforms = {0, 5, 6, 26, 27, 28, 29, 30, 31, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int op = 0; op < isa::opcodeCount; ++op) {
    const bool none = std::find(noforms.begin(), noforms.end(), op) != noforms.end();
    const std::string text = toolchain::instructiontext({op, 0, 0, 0});
    EXPECT_EQ(text.find(cat("has no instruction (opcode ", num(op), ")")) != std::string::npos, none) << text;
  }
}

// ---------------------------------------------------------------- the project's files

// The assembly and source files under examples/ and tests/.
std::vector<fs::path> projectfiles(const std::vector<std::string>& extensions) {
  std::vector<fs::path> files;
  for (const char* folder : {"examples", "tests"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      const bool wanted = std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
      if (entry.is_regular_file() && wanted) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether a file is one of the programs for students, which must all go through.
bool isexample(const fs::path& file) { return file.parent_path() == fs::path(SOURCE_DIR) / "examples"; }

TEST(RoundTrip, EveryExampleAndFixtureThroughTheBuiltPrograms) {
  int trips = 0;
  for (const fs::path& file : projectfiles({".s", ".vn"})) {
    Folder dir;
    Result made{0, ""};
    if (file.extension() == ".vn") {
      dir.write("prog.vn", readfile(file));
      made = run(COMPILE_PATH, dir, "prog.vn");
      dir.write("prog.s", made.output);
    } else {
      dir.write("prog.s", readfile(file));
    }
    if (made.status == 0) made = run(VORNAX_PATH, dir, "prog.s");
    // Fixtures that show an error make no object file; every example does.
    EXPECT_TRUE(made.status == 0 || !isexample(file)) << file << ": " << made.output;
    if (made.status != 0) continue;
    const std::string object = readfile(dir / "prog.obj");
    const toolchain::Disassembly d = toolchain::disassemble(object);
    ASSERT_EQ(d.error, "") << file;
    dir.write("again.s", d.text);
    const Result back = run(VORNAX_PATH, dir, "again.s");
    EXPECT_EQ(back.status, 0) << file << ": " << back.output;
    EXPECT_EQ(readfile(dir / "again.obj"), object) << file << "\n" << d.text;
    ++trips;
  }
  std::printf("%d files round-tripped through the built compile and vornax\n", trips);
}

// The object files written by hand: the text assembles, loads the same memory unless a
// word needed a stand-in, and runs the same.
TEST(RoundTrip, HandMadeObjectFilesLoadAndRunTheSame) {
  int identical = 0;
  int files = 0;
  for (const fs::path& file : projectfiles({".obj"})) {
    const std::string object = readfile(file);
    const toolchain::Disassembly d = toolchain::disassemble(object);
    if (!d.error.empty()) {
      EXPECT_EQ(d.error, simulate(object)) << file;
      continue;
    }
    const std::string back = assembled(d.text);
    if (d.text.find("stands in for") == std::string::npos) {
      EXPECT_EQ(loaded(back), loaded(object)) << file;
    }
    EXPECT_EQ(simulate(back), simulate(object)) << file << "\n" << d.text;
    identical += back == object;
    ++files;
  }
  std::printf("%d object files, %d of them byte-identical after the round trip\n", files, identical);
}

// ---------------------------------------------------------------- generated programs

// A deterministic stream of numbers, the same with every compiler and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // A number 0..n-1.
  int below(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// A random program that vornax accepts, using every statement form and operand shape:
// code and data anywhere vornax allows, either section empty, labels (one just after the
// last instruction among them), constants, register aliases and numbers beyond 16 bits.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rnd_(seed) {}

  // The next program's text.
  std::string program() {
    const int count = rnd_.chance(10) ? 0 : rnd_.below(80);
    const int codestart = pickstart(count, 5000);
    labels_ = rnd_.below(6);
    std::vector<int> at;  // the position of each label, 0..count
    for (int l = 0; l < labels_; ++l) at.push_back(rnd_.below(count + 1));
    std::string text = cat(".symbol\n fp 30\n k0 ", value(), "\n k1 ", value(), "\n.code ", num(codestart), "\n");
    for (int k = 0; k <= count; ++k) {
      for (int l = 0; l < labels_; ++l) {
        if (at[static_cast<std::size_t>(l)] == k) text += cat(":p", num(l), "\n");
      }
      if (k < count) text += cat(" ", statement(), "\n");
    }
    const int words = rnd_.chance(20) ? 0 : rnd_.below(30);
    text += cat(".data ", num(pickstart(words, isa::memSize)), "\n");
    for (int k = 0; k < words; ++k) {
      text += cat(" ", labels_ > 0 && rnd_.chance(30) ? cat("p", num(rnd_.below(labels_))) : value(), "\n");
    }
    return text + ".end\n";
  }

 private:
  // Where a section of `count` words starts inside 0..limit-1.
  int pickstart(int count, int limit) {
    switch (rnd_.below(4)) {
      case 0: return 0;
      case 1: return limit - std::max(count, 1);
      case 2: return std::min(100, limit - std::max(count, 1));
      default: return rnd_.below(limit - count);
    }
  }

  // A number. The lowest 32-bit number only when `lowest`: vornax takes it for its mark of a
  // name without a value in a data word or a constant's value, and refuses it there.
  std::string value(bool lowest = false) {
    static constexpr std::array<std::int32_t, 14> edges = {1,      -1,    31,    32,     32767,    -32768, 32768,
                                                           -32769, 65536, 70000, -70000, int32max, 0,      int32min};
    const int n = static_cast<int>(edges.size()) - (lowest ? 0 : 1);
    if (rnd_.chance(60)) return num(edges[static_cast<std::size_t>(rnd_.below(n))]);
    return num(rnd_.below(isa::memSize));
  }

  // An address, displacement or constant: a label, a constant's name or a number.
  std::string address() {
    if (labels_ > 0 && rnd_.chance(40)) return cat("p", num(rnd_.below(labels_)));
    if (rnd_.chance(10)) return rnd_.chance(50) ? "k0" : "k1";
    return value(true);
  }

  // A register, written in each of the ways vornax reads one.
  std::string reg() {
    const int r = rnd_.below(isa::regCount);
    switch (rnd_.below(4)) {
      case 0: return num(r);
      case 1: return cat("R", num(r));
      case 2: return "fp";
      default: return cat("r", num(r));
    }
  }

  // One statement of any form.
  std::string statement() {
    static constexpr std::array<const char*, 16> alu = {"add", "sub", "mul", "div", "and", "or",  "xor", "eq",
                                                        "ne",  "lt",  "le",  "gt",  "ge",  "shl", "shr", "mod"};
    const std::string r = reg();
    const std::string op = alu[static_cast<std::size_t>(rnd_.below(16))];
    switch (rnd_.below(16)) {
      case 0: return "ld " + r + " " + address();
      case 1: return "st " + r + " " + address();
      case 2: return (rnd_.chance(50) ? "ld " : "st ") + r + " @" + address() + " " + reg();
      case 3: return (rnd_.chance(50) ? "ld " : "st ") + r + " +" + reg() + " " + reg();
      case 4: return "mov " + r + " #" + address();
      case 5: return "mov " + r + " " + reg();
      case 6: return cat("jmp ", address());
      case 7: return "jal " + r + " " + address();
      case 8: return "jt " + r + " " + address();
      case 9: return "jf " + r + " " + address();
      case 10: return "ret " + r;
      case 11: return op + " " + r + " " + reg() + " #" + address();
      case 12: return op + " " + r + " " + reg() + " " + reg();
      case 13: return "trap " + r + " #" + address();
      case 14: return "push " + r + " " + reg();
      default: return "pop " + r + " " + reg();
    }
  }

  Random rnd_;
  int labels_ = 0;
};

TEST(RoundTrip, GeneratedPrograms) {
  constexpr int programs = 400;
  for (int seed = 1; seed <= programs; ++seed) {
    const std::string text = Generator(static_cast<std::uint64_t>(seed)).program();
    const std::string object = assembled(text);
    ASSERT_EQ(again(object), object) << "seed " << seed << "\n" << text;
  }
}

// The limits of vornax at once: 4900 instructions from 100 to 4999, 999 data words and 438
// names of the program's own (4 register aliases, 334 constants, 100 labels).
std::string largestassembly() {
  std::string text = ".symbol\n fp 30\n sp 29\n retval 28\n rads 27\n";
  for (int c = 0; c < 334; ++c) text += cat(" c", num(c), " ", num(c * 3), "\n");
  text += ".code 100\n";
  const char* forms[] = {"add r1 r2 r3", "sub r4 r5 #c12", "ld r6 @c3 fp", "st r8 +r9 r10",
                         "mov r11 #-5",  "mov r1 r2",      "ld r1 c7",     "push sp r5",
                         "pop sp r6",    "trap r1 #1",     "ret rads",     "shl r1 r1 #3"};
  for (int i = 0; i < 4900; ++i) {
    if (i % 49 == 0) text += cat(":L", num(i / 49), "\n");
    text += i % 7 == 6 ? cat(" jt r1 L", num(std::min(99, i / 49 + 1)), "\n") : cat(" ", forms[i % 12], "\n");
  }
  text += ".data 5000\n";
  for (int d = 0; d < 999; ++d) {
    text += d % 3 == 0 ? cat(" L", num(d % 100)) : d % 3 == 1 ? cat(" c", num(d % 334)) : cat(" ", num(-d));
    if (d % 10 == 9) text += "\n";
  }
  return text + "\n.end\n";
}

TEST(RoundTrip, TheLargestAssemblyFile) {
  const std::string object = assembled(largestassembly());
  ASSERT_NE(object, "");
  EXPECT_EQ(again(object), object);
}

// Where the sections may lie: code and data at the ends of their ranges, and empty.
TEST(RoundTrip, SectionsAtTheirLimits) {
  const char* texts[] = {
      ".symbol .code 100 .data 5000 .end",
      ".symbol .code 0 .data 0 .end",
      ".symbol .code 4999 .data 19999 .end",
      ".symbol .code 0 trap r0 #0 .data 19999 -1 .end",
      ".symbol .code 4998 jmp 5000 jmp 4998 .data 0 .end",  // labels on the first word and after the last
      ".symbol .code 100 .data 1 7 .end",
  };
  for (const char* text : texts) {
    const std::string object = assembled(text);
    EXPECT_EQ(again(object), object) << text;
  }
  std::string full = ".symbol .code 4999 trap r0 #0 .data 19001";
  for (int d = 0; d < 999; ++d) full += cat("\n", num(d));
  const std::string object = assembled(full + " .end");
  EXPECT_EQ(again(object), object);
}

TEST(RoundTrip, ImmediatesBeyondSixteenBitsStayAsWritten) {
  for (const std::int32_t v : {70000, -70000, int32max, int32min}) {
    const std::string k = num(v);
    const std::vector<std::string> statements = {
        "mov r1 #" + k,        "add r2 r1 #" + k,     "shr r3 r3 #" + k, "mod r4 r4 #" + k, "trap r1 #" + k,
        "ld r5 @" + k + " r6", "st r5 @" + k + " r7", "ld r8 " + k,      "st r8 " + k,      "jmp " + k,
        "jal r27 " + k,        "jt r1 " + k,          "jf r1 " + k};
    std::string text = ".symbol\n.code 100\n";
    for (const std::string& statement : statements) text += statement + "\n";
    const std::string object = assembled(text + ".data 5000\n70000\n-70000\n2147483647\n.end\n");
    EXPECT_EQ(again(object), object) << text;
    const std::string dis = toolchain::disassemble(object).text;
    for (const std::string& statement : statements) {
      EXPECT_NE(dis.find("  " + statement + " "), std::string::npos) << statement << "\n" << dis;
    }
  }
}

// ---------------------------------------------------------------- labels

TEST(Labels, RunOutAfterTheNamesOfAProgramAndNumbersFollow) {
  // Word k jumps to the word after it: targets 101..600, the last one just after the code.
  std::string text = ".symbol\n.code 100\n";
  for (int a = 100; a < 600; ++a) text += cat(" jmp ", num(a + 1), "\n");
  const std::string object = assembled(text + ".data 5000\n.end\n");
  EXPECT_EQ(again(object), object);
  const std::string dis = toolchain::disassemble(object).text;
  int labels = 0;
  for (const std::string& l : lines(dis)) labels += l.starts_with(":");
  EXPECT_EQ(labels, 438);
  // The lowest addresses get the names.
  EXPECT_TRUE(hasline(dis, ":L101                       ; 101"));
  EXPECT_TRUE(hasline(dis, ":L538                       ; 538"));
  EXPECT_TRUE(hasline(dis, "  jmp L538                  ; 537"));
  EXPECT_TRUE(hasline(dis, "  jmp 539                   ; 538"));
  EXPECT_TRUE(hasline(dis, "  jmp 600                   ; 599"));
}

TEST(Labels, OnlyWhereALabelCanStand) {
  // Targets outside the code and past the place after its last word, load and store
  // addresses and data words stay numbers.
  const std::string object = assembled(
      ".symbol .code 100 jal r27 102 jt r1 99 jf r1 107 ld r1 100 st r1 @101 r0 "
      "jt r0 106 .data 5000 100 .end");
  const std::string dis = toolchain::disassemble(object).text;
  EXPECT_EQ(dis,
            ".symbol\n"
            ".code 100\n"
            "  jal r27 L102              ; 100\n"
            "  jt r1 99                  ; 101\n"
            ":L102                       ; 102\n"
            "  jf r1 107                 ; 102\n"
            "  ld r1 100                 ; 103\n"
            "  st r1 @101 r0             ; 104\n"
            "  jt r0 L106                ; 105\n"
            ":L106                       ; 106\n"
            ".data 5000\n"
            "  100                       ; 5000\n"
            ".end\n");
  EXPECT_EQ(assembled(dis), object);
}

// ---------------------------------------------------------------- files vornsim refuses

TEST(Disassemble, RefusesExactlyWhatVornsimRefusesWithItsMessage) {
  struct Case {
    const char* what;
    std::string object;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "not vorn object"},
      {"assembly text", ".symbol\n.code 100\n.data 5000\n.end\n", "not vorn object"},
      {"wrong magic", "586416,\n100, 0,\n5000, 0,\n0\n", "not vorn object"},
      {"ends early", "586417,\n100, 2,\n51, 0, 0, 0,\n", "bad object file"},
      {"blank before a comma", "586417,\n100 , 0,\n5000, 0,\n0\n", "bad object file"},
      {"number past 32 bits", "586417,\n100, 1,\n51, 0, 0, 2147483648,\n5000, 0,\n0\n", "bad object file"},
      {"negative count", "586417,\n100, -1,\n5000, 0,\n0\n", "bad object file"},
      {"code past memory", "586417,\n19999, 2,\n51, 0, 0, 0,\n51, 0, 0, 0,\n5000, 0,\n0\n", "bad object file"},
      {"data at a negative address", "586417,\n100, 0,\n-1, 1,\n7,\n0\n", "bad object file"},
      {"no data header", "586417,\n100, 0,\n", "bad object file"},
      {"no commas, no end mark", "586417 100 1 51 0 0 0 5000 0", ""},
      {"signs and trailing text", "+586417,\n100, 1,\n+51, 0, 0, -0,\n5000, 0,\n0 anything", ""},
      {"empty sections anywhere", "586417,\n-5, 0,\n30000, 0,\n0\n", ""},
      {"the lowest 32-bit number", "586417,\n100, 1,\n15, 1, 0, -2147483648,\n5000, 0,\n0\n", ""},
  };
  for (const Case& c : cases) {
    const toolchain::Disassembly d = toolchain::disassemble(c.object);
    EXPECT_EQ(d.error, c.error) << c.what;
    EXPECT_EQ(d.text.empty(), *c.error != '\0') << c.what;
    // The built vornsim prints the same message after its load line.
    Folder dir;
    dir.write("prog.obj", c.object);
    const Result r = run(VORNSIM_PATH, dir, "prog.obj");
    if (*c.error != '\0') {
      EXPECT_EQ(r.output, std::string("load prog.obj\n") + c.error) << c.what;
    } else {
      EXPECT_FALSE(r.output.ends_with("not vorn object") || r.output.ends_with("bad object file")) << c.what;
    }
  }
}

// ---------------------------------------------------------------- files vornax cannot write

TEST(Disassemble, WordsNoFormWritesGetAStandInThatKeepsTheAddresses) {
  struct Case {
    std::array<std::int32_t, 4> word;
    const char* line;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, "  mod r0 r0 r0              ; 100  stands in for 0, 0, 0, 0: no instruction (opcode 0)"},
      {{1, 1, 7, 500},
       "  ld r1 500                 ; 101  stands in for 1, 1, 7, 500: no instruction (r2 is 7 where ld leaves it 0)"},
      {{32, 1, 2, 40},
       "  mod r0 r0 r0              ; 102  stands in for 32, 1, 2, 40: no instruction (imm is 40 where add takes a "
       "register 0..31)"},
      // The loader keeps 16 bits of imm: 65537 is register 1.
      {{32, 1, 2, 65537},
       "  add r1 r2 r1              ; 103  stands in for 32, 1, 2, 65537: no instruction (imm is 65537 where add takes "
       "a register 0..31)"},
      // r1 40 runs into the opcode field, which stays 15: ori r8 r0 5.
      {{15, 40, 0, 5},
       "  mov r8 #5                 ; 104  stands in for 15, 40, 0, 5: no instruction (r1 is 40 where ori takes "
       "a register 0..31)"},
      {{70, 0, 0, 0}, "  mod r0 r0 r0              ; 105  stands in for 70, 0, 0, 0: no instruction (opcode 70)"},
      {{50, 27, 0, 9},
       "  ret r27                   ; 106  stands in for 50, 27, 0, 9: no instruction (imm is 9 where ret leaves "
       "it 0)"},
      {{9, 0, 3, 100},
       "  jmp 100                   ; 107  stands in for 9, 0, 3, 100: no instruction (r2 is 3 where jf leaves it 0)"},
  };
  std::vector<std::array<std::int32_t, 4>> code;
  for (const Case& c : cases) code.push_back(c.word);
  const std::string dis = toolchain::disassemble(objectfile(100, code, 5000, {})).text;
  for (const Case& c : cases) EXPECT_TRUE(hasline(dis, c.line)) << c.line << "\n" << dis;
  EXPECT_NE(assembled(dis), "");

  // A run through words with ignored fields ends at an undefined opcode, as the stand-ins do.
  const std::string object =
      objectfile(100, {{15, 1, 0, 65}, {51, 1, 3, 2}, {32, 1, 2, 65537}, {51, 1, 0, 2}, {0, 0, 0, 0}}, 5000, {});
  EXPECT_EQ(simulate(again(object)), "AAerror: undefine op at 104\n");
  EXPECT_EQ(simulate(object), "AAerror: undefine op at 104\n");
}

TEST(Disassemble, SectionsVornaxCannotWrite) {
  // Empty sections at starts vornax refuses load nothing: the text moves them.
  const std::string empty = toolchain::disassemble("586417,\n-5, 0,\n30000, 0,\n0\n").text;
  EXPECT_EQ(empty,
            ".symbol\n"
            ".code 100                   ; the file's empty section starts at -5\n"
            ".data 5000                  ; the file's empty section starts at 30000\n"
            ".end\n");
  EXPECT_EQ(assembled(empty), "586417,\n100, 0,\n5000, 0,\n0\n");

  struct Case {
    std::string object;
    const char* note;
    const char* refusal;
  };
  const std::int32_t m = int32min;
  const Case cases[] = {
      {objectfile(19999, {{m, m, m, m}}, 5000, {}), "; vornax refuses this text: its code runs past address 4999",
       "code address out of range"},
      {objectfile(4999, {{51, 0, 0, 0}, {51, 0, 0, 0}}, 5000, {}),
       "; vornax refuses this text: its code runs past address 4999", "code address out of range"},
      {objectfile(100, {}, 5000, std::vector<std::int32_t>(1000, int32max)),
       "; vornax refuses this text: it holds more than 999 data words", "out of memory"},
      {objectfile(100, {}, 5000, {7, m}),
       "; vornax refuses this text: its mark of a name without a value, -2147483648, is a data word",
       "undefined symbol"},
  };
  for (const Case& c : cases) {
    const std::string dis = toolchain::disassemble(c.object).text;
    EXPECT_EQ(lines(dis).front(), c.note);
    const Assembly a = assemble(dis);
    EXPECT_EQ(a.status, 1);
    EXPECT_NE(a.out.find(c.refusal), std::string::npos) << a.out;
    // Even the longest lines fit in what vornax reads of a line.
    for (const std::string& l : lines(dis)) EXPECT_LE(l.size(), 198u) << l;
  }
}

}  // namespace
