// The files of a run: output names, the input, the listing and the object file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "capture.hpp"
#include "listing.hpp"
#include "names.hpp"
#include "objfile.hpp"
#include "passes.hpp"
#include "reader.hpp"

namespace {

namespace fs = std::filesystem;
using vornax::as;

TEST(Files, OutputNamesCutAtTheFirstDotOfTheLastComponent) {
  struct Case {
    const char* input;
    const char* base;
  };
  const Case cases[] = {
      {"prog.s", "prog"},
      {"prog", "prog"},
      {"prog.test.s", "prog"},
      {"dir.v2/prog.s", "dir.v2/prog"},
      {"dir.v2/prog", "dir.v2/prog"},
      {"/a.b/c.d/e.f.g", "/a.b/c.d/e"},
      {"dir/.hidden.s", "dir/"},
      {"./prog.s", "./prog"},
      {"dir.v2/", "dir.v2/"},
  };
  Capture out;
  for (const Case& c : cases) {
    vornax::asmreset(out.file());
    vornax::makenames(c.input);
    EXPECT_EQ(as.objname, std::string(c.base) + ".obj") << c.input;
    EXPECT_EQ(as.lisname, std::string(c.base) + "-lis.txt") << c.input;
  }
  // No limit on the length of a name.
  const std::string longname = std::string(300, 'p') + ".s";
  vornax::makenames(longname);
  EXPECT_EQ(as.objname, std::string(300, 'p') + ".obj");
}

// A scratch folder of its own for each test.
class FilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vornax-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    vornax::asmreset(out.file());
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  // What the folder holds, by name.
  std::string entries() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().string() + " ";
    return names;
  }

  // The resolved state of a small program, ready to be saved.
  void assembled() {
    as.input = textfile(".symbol .code 100 trap r0 #0 .data 5000 7 .end");
    as.listing = listing.file();
    vornax::assemble();
    std::fclose(as.input);
    as.input = nullptr;
  }

  fs::path dir;
  Capture out;
  Capture listing;
};

TEST_F(FilesOnDisk, AnInputThatCannotBeReadIsNotFound) {
  for (const std::string& path : {(dir / "missing.s").string(), dir.string(), std::string()}) {
    vornax::asmreset(out.file());
    EXPECT_THROW(vornax::openinput(path.c_str()), vornax::Exit) << path;
    EXPECT_EQ(as.input, nullptr);
  }
  EXPECT_EQ(out.text(), "input file not found\ninput file not found\ninput file not found\n");
}

TEST_F(FilesOnDisk, AListingThatCannotBeCreated) {
  vornax::makenames((dir / "nodir" / "prog.s").string());
  EXPECT_THROW(vornax::openlisting(), vornax::Exit);
  EXPECT_EQ(out.text(), "error: cannot create " + (dir / "nodir" / "prog-lis.txt").string() + "\n");
}

TEST_F(FilesOnDisk, AListingThatCannotBeWritten) {
  as.lisname = "/dev/full";
  vornax::openlisting();
  as.linecopy.len = 0;
  for (int k = 0; k < 10000; k++) vornax::listline(k);
  EXPECT_THROW(vornax::closelisting(), vornax::Exit);
  EXPECT_EQ(out.text(), "error: cannot write /dev/full\n");
  EXPECT_EQ(as.listing, nullptr);
}

TEST_F(FilesOnDisk, TheObjectFileReplacesAnOldOneWhole) {
  assembled();
  const fs::path obj = dir / "prog.obj";
  write(obj, "old\n");
  ::umask(022);
  vornax::saveobject(obj.string());
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(read(obj), "586417,\n100, 1,\n51, 0, 0, 0,\n5000, 1,\n7, \n0\n");
  EXPECT_EQ(entries(), "prog.obj ");  // no temporary file left beside it
  EXPECT_EQ(fs::status(obj).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(FilesOnDisk, AnObjectFileThatCannotBeCreatedLeavesNothingBehind) {
  assembled();
  const fs::path obj = dir / "prog.obj";
  fs::create_directory(obj);  // a folder where the object file should go
  write(obj / "keep", "kept");
  EXPECT_THROW(vornax::saveobject(obj.string()), vornax::Exit);
  EXPECT_EQ(out.text(), "error: cannot create " + obj.string() + "\n");
  EXPECT_EQ(entries(), "prog.obj ");
  EXPECT_EQ(read(obj / "keep"), "kept");

  Capture again;
  vornax::asmreset(again.file());
  as.pass = 2;
  EXPECT_THROW(vornax::saveobject((dir / "nodir" / "prog.obj").string()), vornax::Exit);
  EXPECT_EQ(again.text(), "error: cannot create " + (dir / "nodir" / "prog.obj").string() + "\n");
}

}  // namespace
