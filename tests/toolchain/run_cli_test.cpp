// vorn run, vorn check and vorn's help as a user runs them: every example prints exactly what
// its program prints, with a line for each core on standard error and no file left behind;
// --keep writes the files the three programs write, byte for byte; each kind of failure ends
// with its status and a message that says what went wrong; the help comes in every form.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <utility>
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
      {"err_undefined.vn", 1, "help: did you mean 'square'?"},
      {"lay5.vn", 0, "lay5.vn:5:4: warning: this line is indented by 3 blanks, which matches no open block"},
      {"lay5d.vn", 1, "lay5d.vn:3:3: error: this line is indented by 2 blanks, which matches no open block"},
      {"tabs.vn", 0, "tabs.vn:2:2: warning: the indentation holds a tab, which compile counts as one column"},
      {"semi_end.vn", 0, "semi_end.vn:2:8: warning: the ';' ends nothing"},
      {"longline.vn", 1, "compile reads a line in pieces of 997 characters: it reads the rest, from column 998"},
      {"strvar.vn", 0, "strvar.vn:3: warning: 's' is read before any statement of this call of main() assigned it"},
  };
  for (const Case& c : cases) {
    Folder dir;
    fs::copy_file(trial / c.file, dir / c.file);
    const Ran r = vornin(dir, {"run", c.file});
    EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": no '" << c.says << "' in\n" << r.err;
  }
}

// The watch of a run: its findings after the run on standard error, the program's output and
// status as without it; --no-watch leaves it out, --werror ends the run at the first.
TEST(RunCli, TheWatchTellsWhatTheMachineLetsPass) {
  struct Case {
    std::string what;
    std::string source;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string says;  // on standard error; "" for nothing of the watch's
  };
  const std::string down = "down(n)\n  if (n < 0)\n    return 0\n  return down(n + 1)\nmain()\n  print(down(0))\n";
  const std::string marks = "marks[5]\ntotal\nmain()\n  i = 0\n  while (i <= 5)\n    marks[i] = 7\n    i = i + 1\n"
                            "  print(total, \"\\n\")\n  print(1)\n";
  const Case cases[] = {
      {"a runaway recursion", down, {"--limit", "100000"}, 3, "",
       "p.vn:4: warning: stack overflow: 1,500 nested calls of down() (from main() line 6); the frames ran into the "
       "heap at 15000\n  return down(n + 1)\n"},
      {"a store past an array's end", marks, {}, 0, "7\n1",
       "p.vn:6: warning: a store past the end of 'marks': index 5 of an array of 5 elements (0 to 4) overwrote "
       "'total'\n"},
      {"without the watch", marks, {"--no-watch"}, 0, "7\n1", ""},
      {"under --werror, the first finding ends the run", marks, {"--werror"}, 3, "",
       "vorn: core 0 stopped at a run-time error after 38 instructions\np.vn:6: run-time error: a store past the end "
       "of 'marks'"},
      {"a function used for a value it never gives", "f()\n  x = 1\n  print(x)\nmain()\n  print(f(), \"\\n\")\n", {}, 0,
       "10\n", "p.vn:5:9: warning: the value of 'f' is used, but f returns no value"},
  };
  for (const Case& c : cases) {
    Folder dir;
    std::vector<std::string> args{"run", dir.write("p.vn", c.source)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran r = vornin(dir, args);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.what;
    if (c.says.empty()) {
      EXPECT_EQ(r.err.find("warning"), std::string::npos) << c.what << "\n" << r.err;
    } else {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": no '" << c.says << "' in\n" << r.err;
    }
  }
  // A trace tells a finding at its step, on standard error; the trace itself is the same.
  Folder dir;
  dir.write("p.vn", marks);
  const Ran traced = vornin(dir, {"trace", "p.vn", "--from", "38", "--to", "38"});
  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.err.rfind("p.vn:6: warning: a store past the end of 'marks'", 0), 0u) << traced.err;
  EXPECT_EQ(traced.out, vornin(dir, {"trace", "p.vn", "--from", "38", "--to", "38", "--no-watch"}).out);
  EXPECT_EQ(vornin(dir, {"trace", "p.vn", "--no-watch"}).err, "");
}

// On a terminal that shows both, the report after output that did not end its line begins on
// a line of its own; through pipes, as in every other test, the streams are the program's own.
TEST(RunCli, TheReportBeginsOnItsOwnLineAfterTheOutputOnATerminal) {
  Folder dir;
  const std::string file = dir.write("p.vn", "main()\n  print(34)\n");
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    execl(VORN_PATH, VORN_PATH, "run", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[256];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  EXPECT_EQ(shown, "34\r\nvorn: core 0 stopped after 13 instructions\r\n");
  EXPECT_EQ(vornin(dir, {"run", file}).out, "34");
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

// The commands `vorn --help` lists under "Subcommands:", in its order.
std::vector<std::string> listedcommands(const std::string& help) {
  std::vector<std::string> names;
  const std::size_t from = help.find("\nSubcommands:\n");
  const std::size_t to = help.find("\n\n", from + 1);
  for (const std::vector<std::string>& m : matches(help.substr(from, to - from), "\n  ([a-z]+) "))
    names.push_back(m[1]);
  return names;
}

// `vorn help COMMAND` and `vorn COMMAND --help` give one text, with status 0, ending with an
// example, for every command `vorn --help` lists, and the message about a command vorn does
// not have names the same commands; the commands whose statuses mean what they do for them
// list them, one a line, and run's are those `vorn --help` gives first.
TEST(HelpCli, EveryFormOfTheHelpGivesOneText) {
  Folder dir;
  const Ran top = vornin(dir, {"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_EQ(vornin(dir, {"help"}).out, top.out);
  for (const std::string s : {"0  every core", "3  a run-time error", "4  the instruction limit", "5  a bad"}) {
    EXPECT_NE(top.out.find(s), std::string::npos) << s;
  }
  const std::vector<std::string> commands = listedcommands(top.out);
  const std::set<std::string> withstatuses = {"run", "check", "trace", "dis", "race", "grade"};
  for (const std::string& c : withstatuses)
    EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c;
  std::string names;
  for (const std::string& command : commands) {
    names += (names.empty() ? "" : &command == &commands.back() ? " and " : ", ") + command;
    const Ran a = vornin(dir, {"help", command});
    const Ran b = vornin(dir, {command, "--help"});
    EXPECT_EQ(a.status, 0) << command;
    EXPECT_EQ(b.status, 0) << command;
    EXPECT_EQ(a.out, b.out) << command;
    EXPECT_NE(a.out.find("Example"), std::string::npos) << command;
    EXPECT_NE(a.out.find("vorn " + command), std::string::npos) << command;
    if (withstatuses.count(command) == 0) continue;
    const std::vector<std::vector<std::string>> statuses = matches(a.out, "\nExit status:\n((?:  [0-5]  [^\n]+\n)+)");
    ASSERT_EQ(statuses.size(), 1u) << command << ": no list of statuses in\n" << a.out;
    if (command == "run") {
      EXPECT_NE(top.out.find("Exit status:\n" + statuses[0][1]), std::string::npos);
    }
  }
  const Ran unknown = vornin(dir, {"help", "sprint"});
  EXPECT_EQ(unknown.status, 5);
  EXPECT_EQ(unknown.err, "vorn: no command 'sprint'; the commands are " + names + "\n");
  const Ran version = vornin(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vorn ", 0), 0u) << version.out;
}

// A program that prints 180,000 bytes, and an assembly text whose disassembly is as long.
const std::string lots =
    "main()\n  i = 0\n  while (i < 5000)\n    print(\"hello world, a long line of output\\n\")\n    i = i + 1\n";
std::string longtext() {
  std::string text = ".symbol\n.code 100\n";
  for (int k = 0; k < 3000; ++k) text += "  mov r1 #1\n";
  return text + "  trap r0 #0\n.data 5000\n.end\n";
}

// Every command that prints what a program gives fails with status 5 and says so when standard
// output cannot take it: the full device, or a file-size limit (vorn ignores the signal the
// limit sends, so that the write fails).
TEST(OutputCli, OutputThatCannotBeWrittenEndsWithStatus5) {
  Folder dir;
  dir.write("lots.vn", lots);
  dir.write("long.s", longtext());
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"run lots.vn --limit 200000", "vorn: cannot write standard output\n"},
      {"run --raw lots.vn --limit 200000", "vorn: cannot write standard output\n"},
      {"dis long.s", "vorn dis: cannot write standard output\n"},
      {"race lots.vn --seeds 1-2 --limit 200000", "vorn race: cannot write standard output\n"},
      {"trace lots.vn --limit 2000", "vorn trace: cannot write the trace: "},
  };
  for (const Case& c : cases) {
    const std::string vorn = std::string("exec ") + VORN_PATH + " " + c.args;
    for (const std::string& line : {vorn + " > /dev/full", "ulimit -f 1; " + vorn + " > out"}) {
      const Ran r = spawn::run({"/bin/sh", "-c", line}, dir);
      EXPECT_EQ(r.status, 5) << line << "\n" << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << line << ": " << r.err;
    }
  }
}

// Runs vorn with standard output a pipe whose reader closes it after one byte, and the signal
// of a closed pipe ignored, as a parent may hand it on; gives the signal that ended vorn (0
// when it exited) and what it said on standard error.
std::pair<int, std::string> intoclosedpipe(const Folder& dir, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, "no pipe"};
  const fs::path err = dir / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv{VORN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.path().c_str()) != 0 || e < 0 || dup2(fds[1], 1) < 0 || dup2(e, 2) < 0) _exit(121);
    close(fds[0]);
    close(fds[1]);
    execv(cargs[0], cargs.data());
    _exit(122);
  }
  close(fds[1]);
  char byte = 0;
  const ssize_t got = read(fds[0], &byte, 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != 1) return {-1, "nothing came through the pipe"};
  return {WIFSIGNALED(status) ? WTERMSIG(status) : 0, spawn::readfile(err)};
}

// A reader that closes the pipe early (`vorn run x | head -c1`) ends vorn as it ends the three
// programs: by the signal of a closed pipe, without a word.
TEST(OutputCli, AClosedPipeEndsEveryCommandQuietly) {
  Folder dir;
  dir.write("lots.vn", lots);
  dir.write("long.s", longtext());
  const std::vector<std::string> cases[] = {
      {"run", "lots.vn", "--limit", "200000"},
      {"run", "--raw", "lots.vn", "--limit", "200000"},
      {"trace", "lots.vn", "--limit", "20000"},
      {"dis", "long.s"},
      {"race", "lots.vn", "--seeds", "1-2", "--limit", "200000"},
  };
  for (const std::vector<std::string>& args : cases) {
    const auto [signal, err] = intoclosedpipe(dir, args);
    EXPECT_EQ(signal, SIGPIPE) << args[0] << " " << args[1] << ": " << err;
    EXPECT_EQ(err, "") << args[0] << " " << args[1];
  }
}

// A program file that is a device, a named pipe or larger than 64 MB is refused with status 5
// and words, by every command that reads one, without reading it (a device or a pipe never
// ends, and nothing writes to the pipe) and without waiting; a file of 64 MB is read.
TEST(RunCli, ADeviceAPipeOrAHugeFileIsRefusedUnread) {
  Folder dir;
  fs::create_symlink("/dev/zero", dir / "zero.vn");
  fs::create_symlink("/dev/urandom", dir / "random.s");
  fs::create_symlink("/dev/null", dir / "null.obj");
  ASSERT_EQ(mkfifo((dir / "pipe.vn").c_str(), 0600), 0);
  dir.write("huge.vn", "");
  fs::resize_file(dir / "huge.vn", (std::uintmax_t{64} << 20) + 1);
  dir.write("limit.obj", "hello" + std::string((std::size_t{64} << 20) - 5, ' '));
  struct Case {
    std::string file, says;
    int status;
  };
  const Case cases[] = {
      {"zero.vn", "vorn: cannot read zero.vn: it is a device\n", 5},
      {"random.s", "vorn: cannot read random.s: it is a device\n", 5},
      {"null.obj", "vorn: cannot read null.obj: it is a device\n", 5},
      {"pipe.vn", "vorn: cannot read pipe.vn: it is a named pipe\n", 5},
      {"huge.vn", "vorn: cannot read huge.vn: it is larger than 64 MB, far past what the three programs can build\n",
       5},
      {"limit.obj", "limit.obj: error: the file is not an object file [not vorn object]\n", 5},  // read whole
  };
  for (const std::string command : {"run", "check", "trace", "dis"}) {
    for (const Case& c : cases) {
      if (c.file == "limit.obj" && command == std::string("check")) continue;  // check reads no object file
      const Ran r = spawn::run({"/usr/bin/timeout", "20", VORN_PATH, command, c.file}, dir);
      EXPECT_EQ(r.status, c.status) << command << " " << c.file << "\n" << r.err;
      EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << command << " " << c.file << ": " << r.err;
    }
  }
}

// Labels of an assembly text that hold bytes a terminal takes for commands (ESC, BEL) reach it
// escaped as every diagnostic escapes them: in run's run-time error, in trace's table of
// functions and in its message about a function the program does not have.
TEST(RunCli, TextFromAFileReachesTheTerminalEscaped) {
  Folder dir;
  dir.write("esc.s",
            ".symbol\n.code 100\n:ma\x1b[31min\x07 jmp go\x1b\n:go\x1b div r1 r1 r0\n  trap r0 #0\n.data 5000\n.end\n");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"run", "esc.s"}, "run-time error: division by zero after the label go\\x1B, in ':go\\x1B div r1 r1 r0'"},
      {{"trace", "esc.s"}, "\nMA\\x1B[31MIN\\x07          1\nGO\\x1B                    1\n"},
      {{"trace", "esc.s", "--function", "nope\x1b"},
       "vorn trace: esc.s has no function 'nope\\x1B'; its labels are: MA\\x1B[31MIN\\x07 GO\\x1B\n"},
  };
  for (const Case& c : cases) {
    const Ran r = vornin(dir, c.args);
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.says), std::string::npos) << c.args[0] << ": no '" << c.says << "' in\n" << all;
    EXPECT_EQ(all.find_first_of("\x1b\x07"), std::string::npos) << c.args[0] << ": a raw control byte in\n" << all;
  }
}

}  // namespace
