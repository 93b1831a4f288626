// vorn run, vorn check and vorn's help as a user runs them: every example prints exactly what
// its program prints, with a line for each core on standard error and no file left behind;
// --keep writes the files the three programs write, byte for byte; each kind of failure ends
// with its status and a message that says what went wrong; the help comes in every form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "matches.hpp"
#include "spawn.hpp"

namespace {

namespace fs = std::filesystem;
using spawn::Folder;
using spawn::Ran;

const fs::path examples = SOURCE_DIR "/examples";
const fs::path trial = SOURCE_DIR "/tests/toolchain/trial";

Ran vornin(const Folder& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{VORN_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn::run(argv, dir);
}

// The files of a folder, by name.
std::vector<std::string> filesin(const Folder& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What vornsim's transcript holds of the program's own bytes: all but the load line and the
// stop and error lines. The stop lines go to `stops` as "core N stopped after K".
std::string printed(const std::string& transcript, std::vector<std::string>& stops) {
  std::string text = transcript.substr(transcript.find('\n') + 1);
  for (const std::vector<std::string>& m : matches(text, "stop, core ([0-9]+) execute ([0-9]+) inst\\.\n")) {
    stops.push_back("core " + m[1] + " stopped after " + m[2]);
    text.erase(text.find(m[0]), m[0].size());
  }
  return text;
}

TEST(RunCli, EveryExamplePrintsWhatItsProgramPrintsAndLeavesNoFile) {
  int ran = 0;
  for (const auto& e : fs::directory_iterator(examples)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".vn" && ext != ".s" && ext != ".obj") continue;
    fs::path out = e.path();
    out.replace_extension(".out");
    std::vector<std::string> stops;
    const std::string want = printed(spawn::readfile(out), stops);
    ASSERT_FALSE(stops.empty()) << out;  // every example runs to its stop

    Folder dir;
    const std::string name = e.path().filename().string();
    fs::copy_file(e.path(), dir / name);
    const Ran r = vornin(dir, {"run", name});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_EQ(r.out, want) << name;
    for (const std::string& s : stops) {
      EXPECT_NE(r.err.find("vorn: " + s + " instruction"), std::string::npos) << name << ": " << s << "\n" << r.err;
    }
    EXPECT_EQ(filesin(dir), std::vector<std::string>{name}) << name;  // no .s, .obj or listing
    ++ran;
  }
  EXPECT_GT(ran, 20);
}

// --keep beside a run of compile and vornax on the same text: the same files, byte for byte,
// also when compile stops (its .s holds the message) or vornax refuses what compile wrote.
TEST(RunCli, KeepWritesTheFilesOfTheThreeProgramsByteForByte) {
  struct Case {
    std::string what, source;
    int status;
  };
  const Case cases[] = {
      {"a program that runs", "main()\n  print(\"hi\\n\")\n", 0},
      {"a compile error", "main()\n  x = (3\n", 1},
      {"an assembly error", "asm()\nmain()\n  asm(\"frob r1\")\n", 2},
  };
  for (const Case& c : cases) {
    Folder mine, theirs;
    mine.write("p.vn", c.source);
    theirs.write("p.vn", c.source);
    const Ran r = vornin(mine, {"run", "--keep", "p.vn"});
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;

    const Ran compiled = spawn::run({COMPILE_PATH, "p.vn"}, theirs);
    theirs.write("p.s", compiled.out);
    if (compiled.status == 0) spawn::run({VORNAX_PATH, "p.s"}, theirs);
    EXPECT_EQ(filesin(mine), filesin(theirs)) << c.what;
    for (const std::string& f : filesin(theirs)) {
      EXPECT_EQ(spawn::readfile(mine / f), spawn::readfile(theirs / f)) << c.what << ": " << f;
    }
  }
}

// A source with a byte-order mark is compiled without it, for --keep as for the run.
TEST(RunCli, KeepCompilesASourceWithoutItsByteOrderMark) {
  Folder mine, theirs;
  const std::string source = "main()\n  print(\"bom\\n\")\n";
  mine.write("p.vn", "\xEF\xBB\xBF" + source);
  theirs.write("p.vn", source);
  EXPECT_EQ(vornin(mine, {"run", "--keep", "p.vn"}).status, 0);
  EXPECT_EQ(spawn::readfile(mine / "p.s"), spawn::run({COMPILE_PATH, "p.vn"}, theirs).out);
}

// Each way a run can end, with its status and the words that say so on standard error.
TEST(RunCli, EachOutcomeHasItsStatusAndItsWords) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string file, text;
    int status;
    std::string says;  // a piece of standard error
  };
  const Case cases[] = {
      {"a clean run", {"run"}, "p.vn", "main()\n  print(1)\n", 0, "vorn: core 0 stopped after"},
      {"a compile error", {"run"}, "p.vn", "main()\n  x = (3\n", 1, "p.vn:2:9: error: "},
      {"an error of the checks",
       {"run"},
       "p.vn",
       "mov()\n  return 1\nmain()\n  print(mov())\n",
       1,
       "p.vn:1:1: error: the function 'mov' has the name of the assembler's instruction MOV"},
      {"a warning runs", {"run"}, "p.vn", "main()\n  x = 1\n", 0, "warning: 'x' is assigned but never read"},
      {"a warning under --werror", {"run", "--werror"}, "p.vn", "main()\n  x = 1\n", 1, "warning: 'x'"},
      {"an assembly error", {"run"}, "p.s", ".symbol\n.code 100\n frob r1\n.end\n", 2, "p.s:3:2: error: "},
      {"a run-time error",
       {"run"},
       "p.vn",
       "main()\n  z = 0\n  print(1 / z)\n",
       3,
       "p.vn:3: run-time error: division by zero in main(), in 'print(1 / z)'"},
      {"the instruction limit",
       {"run", "--limit", "50"},
       "p.vn",
       "main()\n  while (1)\n    x = 1\n",
       4,
       "more than 50 (raise the limit with --limit N)"},
      {"another extension", {"run"}, "p.txt", "main()\n", 5, ".vn"},
      {"an extension in capitals", {"run"}, "p.VN", "main()\n", 5, ".vn"},
      {"a missing file", {"run"}, "", "", 5, "missing.vn"},
      {"an object file vornsim refuses", {"run"}, "p.obj", "1 2 3\n", 5, "p.obj"},
      {"an unknown option", {"run", "--fast"}, "p.vn", "main()\n", 5, "--fast"},
      {"no file", {"run"}, "", "", 5, "FILE"},
      {"an unknown command", {"sprint"}, "", "", 5, "vorn: no command 'sprint'"},
      {"no command", {}, "", "", 5, "vorn: no command given"},
      {"an option before the command", {"-x", "run"}, "", "", 5, "vorn: no option '-x' before the command"},
      {"check: clean or warnings only", {"check"}, "p.vn", "main()\n  x = 1\n", 0, "warning: 'x'"},
      {"check: an error",
       {"check"},
       "p.vn",
       "r1\nmain()\n  r1 = 2\n",
       1,
       "the global 'r1' has the name of the register R1"},
  };
  for (const Case& c : cases) {
    Folder dir;
    std::vector<std::string> args = c.args;
    if (!c.file.empty()) args.push_back(dir.write(c.file, c.text));
    if (c.what == "a missing file") args.push_back("missing.vn");
    const Ran r = vornin(dir, args);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": no '" << c.says << "' in\n" << r.err;
  }
}

// The programs of a new user's first hour, each with what vorn tells them.
TEST(RunCli, WhatANewUserMetIsToldWhereItStands) {
  struct Case {
    std::string file;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"forever.vn", 4, "vorn: core 0 reached the instruction limit"},
      {"stale.vn", 1, "stale.vn:2:22: error: missing ')' to close the items of print [missing tkRPAREN]"},
      {"err_syntax.vn", 1, "err_syntax.vn:4:12: error: missing ')' to close the condition of if"},
      {"err_addrlocal.vn", 1, "err_addrlocal.vn:10:3: error: "},
      {"err_undefined.vn", 1, "unknown function 'sqare'"},
      {"err_reserved.vn", 1, "the function 'add' has the name of the assembler's instruction ADD"},
      {"err_reserved3.vn", 1, "the global 'total' and the global 'Total' (line 2) differ only in case"},
      {"err_undefvar.vn", 0, "err_undefvar.vn:4:11: warning: 'totl' is read but never assigned"},
      {"leap.vn", 0, "leap.vn:3:37: warning: '&&' and '||' share one priority"},
      {"bom.vn", 0, "bom.vn:1: warning: the file begins with a UTF-8 byte-order mark"},
      {"divzero.vn", 3, "divzero.vn:3: run-time error: division by zero in ratio(), in 'return a / b'"},
  };
  for (const Case& c : cases) {
    Folder dir;
    fs::copy_file(trial / c.file, dir / c.file);
    const Ran r = vornin(dir, {"run", c.file});
    EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": no '" << c.says << "' in\n" << r.err;
  }
}

TEST(RunCli, RawShowsTheLastStageAndNothingElse) {
  Folder dir;
  dir.write("bad.vn", "main()\n  x = (3\n");
  const Ran compiled = spawn::run({COMPILE_PATH, "bad.vn"}, dir);
  const Ran r = vornin(dir, {"run", "--raw", "bad.vn"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, compiled.out);
  EXPECT_EQ(r.err, "");
  // No checks under --raw: the name vornax refuses reaches vornax.
  dir.write("mov.vn", "mov()\n  return 1\nmain()\n  print(mov())\n");
  const Ran m = vornin(dir, {"run", "--raw", "mov.vn"});
  EXPECT_EQ(m.status, 2);
  EXPECT_EQ(m.err, "");
  EXPECT_NE(m.out.find("MOV"), std::string::npos) << m.out;
}

TEST(RunCli, ARandomScheduleToldBySeedRunsAgainTheSame) {
  Folder dir;
  fs::copy_file(examples / "dualcore.vn", dir / "dualcore.vn");
  const Ran first = vornin(dir, {"run", "--schedule", "random", "dualcore.vn"});
  const std::vector<std::vector<std::string>> told = matches(first.err, "(?m)^seed ([0-9]+)\n");
  ASSERT_EQ(told.size(), 1u) << first.err;
  const std::string seed = told[0][1];
  const Ran again = vornin(dir, {"run", "--schedule", "random", "--seed", seed, "dualcore.vn"});
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(again.status, first.status);
  EXPECT_EQ(again.err.rfind("seed " + seed + "\n", 0), 0u) << "every random run tells its seed\n" << again.err;
  const Ran raw = vornin(dir, {"run", "--raw", "--schedule", "random", "dualcore.vn"});
  EXPECT_EQ(raw.err, "");
}

// `vorn help COMMAND` and `vorn COMMAND --help` give one text, with status 0, ending with an
// example; `vorn --help` documents the exit statuses.
TEST(HelpCli, EveryFormOfTheHelpGivesOneText) {
  Folder dir;
  const Ran top = vornin(dir, {"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_EQ(vornin(dir, {"help"}).out, top.out);
  for (const std::string s : {"0  every core", "3  a run-time error", "4  the instruction limit", "5  a bad"}) {
    EXPECT_NE(top.out.find(s), std::string::npos) << s;
  }
  for (const std::string command : {"run", "check", "trace", "dis", "race", "grade", "help"}) {
    const Ran a = vornin(dir, {"help", command});
    const Ran b = vornin(dir, {command, "--help"});
    EXPECT_EQ(a.status, 0) << command;
    EXPECT_EQ(b.status, 0) << command;
    EXPECT_EQ(a.out, b.out) << command;
    EXPECT_NE(a.out.find("Example"), std::string::npos) << command;
    EXPECT_NE(a.out.find("vorn " + command), std::string::npos) << command;
  }
  const Ran unknown = vornin(dir, {"help", "sprint"});
  EXPECT_EQ(unknown.status, 5);
  EXPECT_NE(unknown.err.find("sprint"), std::string::npos);
  const Ran version = vornin(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vorn ", 0), 0u) << version.out;
}

}  // namespace
