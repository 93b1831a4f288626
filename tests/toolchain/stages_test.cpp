// The stages run in-process give what the programs give: compile's output and status, and
// vornax's messages, object file and listing, on every example and on inputs that fail.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build/stages.hpp"
#include "compiler/lexer.hpp"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, which is what the listing comparison below
// sees when vornax leaves no listing. Binary mode keeps every byte as it is on disk.
std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// program is started on it.
void writefile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs a built program in dir on one argument; gives its standard output and exit status.
std::pair<std::string, int> runprogram(const std::string& program, const fs::path& dir, const std::string& arg) {
  // Changing to dir lets the program get a bare file name and leave its output files there.
  // Standard error joins standard output in one string, in the order written.
  const std::string command = "cd '" + dir.string() + "' && '" + program + "' '" + arg + "' 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // pclose waits for the shell to end and gives a wait status, not the exit code; WEXITSTATUS
  // takes the code out of it, 0 to 255.
  const int status = pclose(p);
  return {out, WEXITSTATUS(status)};
}

// The sources and assembly texts to try: the examples and the comparison's hand-made cases.
std::vector<fs::path> inputs(const std::string& ext) {
  std::vector<fs::path> found;
  for (const char* dir : {SOURCE_DIR "/examples", SOURCE_DIR "/tests/compare/cases", SOURCE_DIR "/tests/compiler/cli",
                          SOURCE_DIR "/tests/assembler/cli"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file() && e.path().extension() == ext) found.push_back(e.path());
    }
  }
  return found;
}

class Stages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("stages-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Stages, CompileInProcessIsTheProgram) {
  for (const fs::path& src : inputs(".vn")) {
    const std::string text = readfile(src);
    writefile(dir_ / "prog.vn", text);
    const auto [out, status] = runprogram(COMPILE_PATH, dir_, "prog.vn");
    const toolchain::Compiled c = toolchain::compiletext(text);
    EXPECT_EQ(c.text, out) << src;
    // An exit status keeps only the low eight bits, so the in-process status is cut the same way:
    // -1 would compare as 255.
    EXPECT_EQ(c.status & 0xFF, status) << src;
  }
}

TEST_F(Stages, AssembleInProcessIsTheProgram) {
  std::vector<std::string> texts;
  for (const fs::path& s : inputs(".s")) texts.push_back(readfile(s));
  // The status of the compile is not looked at, so whatever text a failing source gives is
  // assembled as well.
  for (const fs::path& src : inputs(".vn")) texts.push_back(toolchain::compiletext(readfile(src)).text);
  for (const std::string& text : texts) {
    // Each text reuses the same names. Without the removal, a text for which vornax writes no
    // object would be compared with the object of the text before it.
    fs::remove(dir_ / "prog.obj");
    fs::remove(dir_ / "prog-lis.txt");
    writefile(dir_ / "prog.s", text);
    const auto [out, status] = runprogram(VORNAX_PATH, dir_, "prog.s");
    const toolchain::Assembled a = toolchain::assembletext(text);
    EXPECT_EQ(a.messages, out) << text.substr(0, 200);
    EXPECT_EQ(a.status, status) << text.substr(0, 200);
    EXPECT_EQ(a.listing, readfile(dir_ / "prog-lis.txt")) << text.substr(0, 200);
    EXPECT_EQ(a.object, fs::exists(dir_ / "prog.obj") ? readfile(dir_ / "prog.obj") : "") << text.substr(0, 200);
  }
}

// The pieces the compiler noted as it read a source are those the reader cuts the file into
// when it reads it again on its own: with lines longer than a piece, without a last line end,
// in a source with a driver.
TEST(StagesRecord, ThePiecesNotedWhileCompilingAreTheFilesPieces) {
  std::vector<std::string> texts;
  for (const fs::path& src : inputs(".vn")) texts.push_back(readfile(src));
  texts.push_back("main()\n  x = 1" + std::string(1500, ' ') + "\n  print(x)");
  texts.push_back("main()\n  // " + std::string(2990, 'c') + "\n  print(1)\n");
  for (const std::string& text : texts) {
    const toolchain::Compiled c = toolchain::compiletext(text);
    if (c.status != 0) continue;
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(f, nullptr);
    const std::vector<compiler::PieceStart> starts = compiler::piecestarts(f);
    std::fclose(f);
    ASSERT_EQ(c.pieces.size(), starts.size()) << text.substr(0, 100);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      EXPECT_EQ(c.pieces[k].line, starts[k].line) << k;
      EXPECT_EQ(c.pieces[k].offset, starts[k].offset) << k;
    }
  }
  const toolchain::Compiled driven = toolchain::compiletext("f()\n  return 1\nmain()\n  f()\n", "main()\n  print(f())\n");
  ASSERT_EQ(driven.status, 0);
  EXPECT_EQ(driven.pieces.size(), 5u);  // the source's four pieces and the empty first one
}

TEST(StagesReset, ASecondRunInOneProcessIsLikeTheFirst) {
  const std::string big = readfile(fs::path(SOURCE_DIR "/examples") / "dualcore.vn");
  const std::string small = readfile(fs::path(SOURCE_DIR "/examples") / "helloworld.vn");
  const toolchain::Compiled first = toolchain::compiletext(small);
  // The result is dropped: this run is here to change whatever state the stages keep between
  // calls, so that leftovers would show in the next compile of the small source.
  toolchain::compiletext(big);
  EXPECT_EQ(toolchain::compiletext(small).text, first.text);
  const toolchain::Assembled once = toolchain::assembletext(first.text);
  toolchain::assembletext(toolchain::compiletext(big).text);
  const toolchain::Assembled again = toolchain::assembletext(first.text);
  EXPECT_EQ(again.object, once.object);
  EXPECT_EQ(again.listing, once.listing);
}

}  // namespace
