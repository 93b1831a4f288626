// The files of a run: output names, the input, the listing and the object file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

  // What the folder holds, by name in order.
  std::string entries() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(dir)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    std::string names;
    for (const std::string& name : all) names += name + " ";
    return names;
  }

  // The built vornax run in the folder on arg, as a user runs it: its exit status, with what
  // it printed in printed.
  int runvornax(const std::string& arg) {
    const fs::path stdoutfile = dir.string() + ".stdout";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0 || std::freopen(stdoutfile.c_str(), "w", stdout) == nullptr) _exit(120);
      execl(VORNAX_PATH, VORNAX_PATH, arg.c_str(), static_cast<char*>(nullptr));
      _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    printed = read(stdoutfile);
    fs::remove(stdoutfile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  std::string printed;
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
  // A folder that does not exist, and a folder at the listing's name: the run fails at once,
  // and nothing is left in the folder.
  fs::create_directory(dir / "prog-lis.txt");
  for (const fs::path& input : {dir / "nodir" / "prog.s", dir / "prog.s"}) {
    Capture again;
    vornax::asmreset(again.file());
    vornax::makenames(input.string());
    EXPECT_THROW(vornax::openlisting(), vornax::Exit) << input;
    EXPECT_EQ(again.text(), "error: cannot create " + as.lisname + "\n");
    EXPECT_EQ(as.listing, nullptr);
    EXPECT_EQ(entries(), "prog-lis.txt ") << input;
  }
}

TEST_F(FilesOnDisk, AListingThatCannotBeWrittenIsKeptAsFarAsItWent) {
  vornax::makenames((dir / "prog.s").string());
  vornax::openlisting();
  // Every write of the listing fails from here on, as on a full disk.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(::dup2(full, ::fileno(as.listing)), 0);
  ::close(full);
  as.linecopy.len = 0;
  for (int k = 0; k < 10000; k++) vornax::listline(k);
  EXPECT_THROW(vornax::closelisting(), vornax::Exit);
  EXPECT_EQ(out.text(), "error: cannot write " + as.lisname + "\n");
  EXPECT_EQ(as.listing, nullptr);
  EXPECT_EQ(entries(), "prog-lis.txt ");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "prog-lis.txt")));
  EXPECT_EQ(read(dir / "prog-lis.txt"), "");  // not one write went through
}

// Whatever stands at the listing's name is replaced by a new file, on a successful run and
// on a failed one alike: no link is written through, and every other file keeps its bytes.
TEST_F(FilesOnDisk, WhatStandsAtTheListingsNameIsReplacedNotWrittenThrough) {
  const std::string input = ".symbol\n.code 100\n mov r1 #5\n trap r0 #0\n.data 5000\n 7\n.end\n";
  const std::string failing = ".symbol\n.code 100\n mov r1 #5\n move r2 #1\n.data 5000\n.end\n";
  struct Case {
    const char* what;
    std::function<void(const fs::path& lis)> make;
  };
  const Case cases[] = {
      {"a symbolic link to another file", [](const fs::path& lis) { fs::create_symlink("other.txt", lis); }},
      {"a symbolic link to the input", [](const fs::path& lis) { fs::create_symlink("prog.s", lis); }},
      {"a symbolic link to a missing file", [](const fs::path& lis) { fs::create_symlink("gone.txt", lis); }},
      {"a symbolic link to a folder", [](const fs::path& lis) { fs::create_symlink("sub", lis); }},
      {"a hard link to another file",
       [](const fs::path& lis) { fs::create_hard_link(lis.parent_path() / "other.txt", lis); }},
      {"a hard link to the input",
       [](const fs::path& lis) { fs::create_hard_link(lis.parent_path() / "prog.s", lis); }},
      {"an older listing only its owner may read",
       [](const fs::path& lis) {
         write(lis, "older\n");
         fs::permissions(lis, fs::perms::owner_read);
       }},
  };
  ::umask(022);
  for (const Case& c : cases) {
    for (const bool fails : {false, true}) {
      const std::string what = std::string(c.what) + (fails ? ", failed run" : "");
      fs::remove_all(dir);
      fs::create_directories(dir / "sub");
      write(dir / "prog.s", fails ? failing : input);
      write(dir / "other.txt", "other\n");
      c.make(dir / "prog-lis.txt");

      EXPECT_EQ(runvornax("prog.s"), fails ? 1 : 0) << what;
      EXPECT_EQ(printed, fails ? "line 4 error: undefined op symbol MOVE\n" : "") << what;
      const fs::path lis = dir / "prog-lis.txt";
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lis))) << what;
      EXPECT_EQ(read(lis), fails ? "100:  mov r1 #5\n101:  move r2 #1\n" : "100:  mov r1 #5\n101:  trap r0 #0\n")
          << what;
      EXPECT_EQ(fs::status(lis).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
          << what;
      EXPECT_EQ(fs::hard_link_count(lis), 1u) << what;
      EXPECT_EQ(read(dir / "prog.s"), fails ? failing : input) << what;
      EXPECT_EQ(read(dir / "other.txt"), "other\n") << what;
      EXPECT_TRUE(fs::is_empty(dir / "sub")) << what;
      // Nothing else: no file at the missing link's target, no temporary file.
      EXPECT_EQ(entries(), fails ? "other.txt prog-lis.txt prog.s sub " : "other.txt prog-lis.txt prog.obj prog.s sub ")
          << what;
    }
  }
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
