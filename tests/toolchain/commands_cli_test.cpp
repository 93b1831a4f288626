// vorn dis, vorn race and vorn run's schedules and dumps as a user runs them. dis shows every
// example's object file as the disassembler writes it (whose round trip through vornax
// disassemble_test checks), and the object file a source or assembly text builds into; it
// refuses what vornsim refuses. race finds the racy example's results whatever
// the number of workers. run --raw prints vornsim's transcript byte for byte on every
// example.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build/disassemble.hpp"
#include "spawn.hpp"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using spawn::Folder;
using spawn::Ran;

const std::string vorn = VORN_PATH;
const fs::path examples = SOURCE_DIR "/examples";

// The program path goes first in argv and the rest follows, so {"dis", "a.obj"} runs as vorn dis
// a.obj. The command runs in dir, which lets the tests pass bare file names and expect those same
// bare names in messages.
Ran vornin(const Folder& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{vorn};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn::run(argv, dir);
}

// The examples of the given kinds, by file name.
std::vector<fs::path> examplefiles(const std::vector<std::string>& kinds) {
  // directory_iterator promises no order, so callers must treat each file on its own. A kind has
  // to carry its dot, as extension() returns ".obj" and not "obj".
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(examples)) {
    for (const std::string& k : kinds) {
      if (e.path().extension() == k) files.push_back(e.path());
    }
  }
  return files;
}

TEST(DisCli, EveryExampleObjectFileAsTheDisassemblerWritesIt) {
  for (const fs::path& obj : examplefiles({".obj"})) {
    Folder dir;
    const std::string name = obj.filename().string();
    fs::copy_file(obj, dir / name);
    const Ran r = vornin(dir, {"dis", name});
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(r.err, "") << name;
    // The expected text is computed in-process from the original example, so this compares the
    // command with the library function it should agree with.
    EXPECT_EQ(r.out, toolchain::disassemble(spawn::readfile(obj)).text) << name;
  }
}

TEST(DisCli, ASourceOrAssemblyTextIsShownAsTheObjectFileItBuildsInto) {
  Folder dir;
  fs::copy_file(examples / "factorial.vn", dir / "factorial.vn");
  fs::copy_file(examples / "asm-fact.s", dir / "asm-fact.s");
  for (const std::string name : {"factorial.vn", "asm-fact.s"}) {
    std::string asmfile = name;
    // vornax reads assembly only, so the source is compiled first and compile's standard output
    // saved as factorial.s. The assembly example skips this step.
    if (name == std::string("factorial.vn")) {
      asmfile = "factorial.s";
      dir.write(asmfile, spawn::run({COMPILE_PATH, name}, dir).out);
    }
    ASSERT_EQ(spawn::run({VORNAX_PATH, asmfile}, dir).status, 0);
    // vornax leaves its object file beside its input under the same stem: factorial.s gives
    // factorial.obj. That file is the reference, while dis below gets the original name and has to
    // build for itself.
    const std::string obj = fs::path(asmfile).stem().string() + ".obj";
    const Ran r = vornin(dir, {"dis", name});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.out, toolchain::disassemble(spawn::readfile(dir / obj)).text) << name;
  }
}

TEST(DisCli, WhatItCannotShowEndsWithItsStatusAndMessage) {
  Folder dir;
  dir.write("text.obj", ".symbol\n.code 100\n");
  // The first number is the one object files must begin with, so this gets past the check that
  // text.obj fails. It then announces 3 instructions from address 100 but holds only two more
  // numbers, which makes it damaged.
  dir.write("short.obj", "586417, 100, 3, 1, 2");
  dir.write("bad.vn", "main(\n");
  dir.write("bad.s", ".code 100\n");
  fs::create_directory(dir / "folder.obj");
  struct Case {
    std::string file;
    int status;
    std::string err;
  };
  // Status 1 is a source that does not compile, 2 an assembly text that does not assemble, and 5 a
  // file or name that vorn cannot use. No prog.o is created, yet its message is about the name:
  // the ending is judged before the file is read.
  const Case cases[] = {
      {"text.obj", 5, "text.obj: error: the file is not an object file [not vorn object]\n"},
      {"short.obj", 5, "short.obj: error: the object file is damaged: "},
      {"missing.obj", 5, "vorn: cannot read missing.obj: no such file or directory\n"},
      {"folder.obj", 5, "vorn: cannot read folder.obj: it is a folder\n"},
      {"prog.o", 5,
       "vorn: prog.o: not a program: its name must end in .vn (a source), .s (assembly text) or .obj (an object "
       "file)\n"},
      {"bad.vn", 1, "bad.vn:1:6: error: missing ')' to close the parameter list [missing tkRPAREN]\n"},
      {"bad.s", 2, "bad.s:1:1: error: the assembly text does not begin with .symbol [expect .symbol]\n"},
  };
  for (const Case& c : cases) {
    const Ran r = vornin(dir, {"dis", c.file});
    EXPECT_EQ(r.status, c.status) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    // rfind from position 0 tests for a prefix, so a row may give just the start of its message,
    // as short.obj does.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.file << ": " << r.err;
  }
  EXPECT_EQ(vornin(dir, {"dis"}).status, 5);
}

TEST(RaceCli, TheRacyExampleGivesMoreThanOneResultWhateverTheWorkers) {
  Folder dir;
  fs::copy_file(examples / "race.vn", dir / "race.vn");
  // Both ends of a seed range count, so 1-200 is 200 runs. The three calls differ only in their
  // workers: one, six, and the default when --jobs is left out.
  const Ran one = vornin(dir, {"race", "race.vn", "--seeds", "1-200", "--jobs", "1"});
  const Ran many = vornin(dir, {"race", "race.vn", "--seeds", "1-200", "--jobs", "6"});
  const Ran all = vornin(dir, {"race", "race.vn", "--seeds", "1-200"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "");  // no progress where standard error is no terminal
  // The whole reports are compared, so neither the counts nor the order of the rows may depend on
  // which worker finishes first.
  EXPECT_EQ(one.out, many.out);
  EXPECT_EQ(one.out, all.out);
  ASSERT_EQ(one.out.rfind("seeds 1 to 200: 200 runs, ", 0), 0u) << one.out;
  // stoul stops at the first character that is no digit, so it reads just the count after the
  // prefix. The ASSERT above guarantees that the prefix is there to be skipped.
  const std::size_t results = std::stoul(one.out.substr(std::string("seeds 1 to 200: 200 runs, ").size()));
  EXPECT_GT(results, 1u);
  EXPECT_NE(one.out.find("\n  runs  first seed  core 0   core 1   output\n"), std::string::npos);
  EXPECT_NE(one.out.find("stopped  stopped  \"count = "), std::string::npos);
  EXPECT_NE(one.out.find("\nreplay one: vorn trace race.vn --schedule random --seed S\n"), std::string::npos);
}

TEST(RaceCli, WhatRaceRefusesEndsWithItsStatus) {
  Folder dir;
  fs::copy_file(examples / "race.vn", dir / "race.vn");
  dir.write("bad.vn", "main(\n");
  dir.write("empty.obj", "");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // The seed ranges fail in different ways: 9-3 runs backwards, -3-9 starts below zero, and
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit number holds. --seed and
  // --schedule are options of vorn trace, and race refuses them.
  const Case cases[] = {
      {{"race", "bad.vn"}, 1},
      {{"race", "empty.obj"}, 5},
      {{"race", "missing.vn"}, 5},
      {{"race", "race.vn", "--seeds", "9-3"}, 5},
      {{"race", "race.vn", "--seeds", "-3-9"}, 5},
      {{"race", "race.vn", "--seeds", "1-18446744073709551616"}, 5},
      {{"race", "race.vn", "--seed", "4"}, 5},
      {{"race", "race.vn", "--schedule", "random"}, 5},
      {{"race", "race.vn", "--jobs", "0"}, 5},
  };
  for (const Case& c : cases) {
    const Ran r = vornin(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
    EXPECT_NE(r.err, "") << c.args.back();
  }
}

// Runs a witness as vorn run replays it: its output.
std::string replayed(const Folder& dir, const std::string& file, const std::string& witness) {
  return vornin(dir, {"run", file, "--schedule", "replay:" + witness}).out;
}

TEST(RaceCli, AllReportsEveryOutcomeAndEachWitnessReplaysToItsOutput) {
  Folder dir;
  fs::copy_file(examples / "race.vn", dir / "race.vn");
  const Ran text = vornin(dir, {"race", "race.vn", "--all"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("every schedule explored: 19 outcomes, ", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("\n  #  preemptions  core 0         core 1         output\n"
                          "  1            1  stopped (107)  stopped (81)   \"count = 10\\n\"\n     replay:"),
            std::string::npos)
      << text.out;
  const Ran json = vornin(dir, {"race", "race.vn", "--all", "--json"});
  EXPECT_EQ(json.status, 0);
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(json.out);
  EXPECT_EQ(j["exhaustive"], true);
  EXPECT_EQ(j["bound"], nullptr);
  ASSERT_EQ(j["outcomes"].size(), 19u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : j["outcomes"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"output", "cores", "error", "witness", "loop", "preemptions"}));
  int last = 0;
  for (const auto& o : j["outcomes"]) {
    const std::string witness = o["witness"];
    EXPECT_NE(text.out.find("     replay:" + witness + "\n"), std::string::npos) << witness;
    EXPECT_EQ(replayed(dir, "race.vn", witness), o["output"].get<std::string>()) << witness;
    EXPECT_GE(o["preemptions"].get<int>(), last);
    last = o["preemptions"];
  }
  const Ran story = vornin(dir, {"race", "race.vn", "--all", "--explain", "11"});
  EXPECT_EQ(story.status, 0);
  EXPECT_EQ(story.out.rfind("outcome 11 of 19: \"count = 19\\n\", core 0 stopped (107), core 1 stopped (81)\n", 0), 0u)
      << story.out;
  EXPECT_NE(story.out.find("-- preemption 3: core 0 could go on, core 1 runs\n"), std::string::npos);
  EXPECT_NE(story.out.find("\nWhat the preemptions changed:\n  core 0 read count = 9 at step 71, then core 1 wrote it"),
            std::string::npos)
      << story.out;
}

TEST(RaceCli, ABoundEndsAllWithFourAndWhatAllRefusesWithFive) {
  Folder dir;
  fs::copy_file(examples / "race.vn", dir / "race.vn");
  const Ran bounded = vornin(dir, {"race", "race.vn", "--all", "--max-states", "100"});
  EXPECT_EQ(bounded.status, 4);
  EXPECT_EQ(bounded.out.rfind("not every schedule explored: 10", 0), 0u) << bounded.out;
  EXPECT_NE(bounded.out.find(", then the --max-states bound; 0 outcomes so far, "), std::string::npos) << bounded.out;
  const Ran json = vornin(dir, {"race", "race.vn", "--all", "--json", "--max-states", "100"});
  EXPECT_EQ(json.status, 4);
  EXPECT_EQ(nlohmann::ordered_json::parse(json.out)["bound"], "states");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--all", "--seeds", "1-3"},
           {"--all", "--jobs", "2"},
           {"--all", "--limit", "5"},
           {"--json"},
           {"--explain", "1"},
           {"--max-states", "5"},
           {"--all", "--explain", "0"},
           {"--all", "--explain", "20"},
           {"--all", "--max-states", "0"},
           {"--all", "--max-seconds", "1.5"},
           {"--all", "--max-memory", "-1"},
       }) {
    std::vector<std::string> line{"race", "race.vn"};
    line.insert(line.end(), args.begin(), args.end());
    const Ran r = vornin(dir, line);
    EXPECT_EQ(r.status, 5) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_NE(r.err, "") << args.back();
  }
}

TEST(RunCli, AReplayScheduleRunsTheCoresItNamesAndABadOneIsRefused) {
  Folder dir;
  fs::copy_file(examples / "race.vn", dir / "race.vn");
  EXPECT_EQ(replayed(dir, "race.vn", "0:60,1:81"), "count = 10\n");
  const Ran trace = vornin(dir, {"trace", "race.vn", "--schedule", "replay:0:60,1:81", "--json", "--to", "0"});
  EXPECT_NE(trace.out.find("\"schedule\":\"replay:0:60,1:81\",\"seed\":null"), std::string::npos) << trace.out;
  for (const char* bad : {"replay:2:1", "replay:0:0", "replay", "replay:0:1,", "sometimes"}) {
    const Ran r = vornin(dir, {"run", "race.vn", "--schedule", bad});
    EXPECT_EQ(r.status, 5) << bad;
    EXPECT_NE(r.err.find("--schedule"), std::string::npos) << bad << r.err;
  }
}

// vorn run --raw --schedule alternate prints what vornsim prints, its load line naming the
// program's object file as vorn names it.
TEST(RunCli, RawAlternatePrintsVornsimsTranscriptOnEveryExample) {
  for (const fs::path& file : examplefiles({".vn", ".s", ".obj"})) {
    Folder dir;
    const std::string name = file.filename().string();
    fs::copy_file(file, dir / name);
    const Ran r = vornin(dir, {"run", "--raw", "--schedule", "alternate", name});
    const std::string out = spawn::readfile(fs::path(file).replace_extension(".out"));
    // The first line of the stored transcript is dropped because its load line may name the object
    // file differently. Everything after it must match exactly.
    const std::string transcript = out.substr(out.find('\n') + 1);
    ASSERT_EQ(r.out.rfind("load ", 0), 0u) << name << r.out;
    const std::size_t feed = r.out.find('\n');
    ASSERT_NE(feed, std::string::npos) << name;
    EXPECT_EQ(r.out.substr(feed + 1), transcript) << name;
    EXPECT_EQ(r.err, "") << name;
  }
}

// vorn run's dumps come after its report, on standard error.
TEST(RunCli, TheDumpsFollowTheRunOnStandardError) {
  Folder dir;
  fs::copy_file(examples / "sieve.vn", dir / "sieve.vn");
  // In turn: no end, an end before its start, an end one past the last address 19999, a negative
  // start, and no numbers at all.
  for (const char* bad : {"5000", "9-3", "19999-20000", "-1-5", "a-b"}) {
    const Ran r = vornin(dir, {"run", "sieve.vn", "--dump-mem", bad});
    EXPECT_EQ(r.status, 5) << bad;
    EXPECT_NE(r.err.find("--dump-mem takes FROM-TO"), std::string::npos) << bad << r.err;
  }
  const Ran r = vornin(dir, {"run", "sieve.vn", "--dump-regs", "--dump-mem", "5000-5009", "--dump-globals"});
  EXPECT_EQ(r.status, 0);
  const std::size_t regs = r.err.find("registers of core 0: pc ");
  const std::size_t mem = r.err.find("memory 5000 to 5009:\n");
  const std::size_t globals = r.err.find("globals:\n");
  // npos is the largest size_t, so a missing memory dump would pass the first EXPECT_GT but fail
  // the second, as nothing exceeds npos. Missing globals would pass both, hence the last check.
  // Together the four prove that all three dumps are present and in this order.
  EXPECT_NE(regs, std::string::npos) << r.err;
  EXPECT_GT(mem, regs);
  EXPECT_GT(globals, mem);
  EXPECT_NE(globals, std::string::npos);
}

// Every number an option takes is read as decimal (a leading zero too), by one parser: 0x is
// refused with a message, and so is a number out of the option's range, never wrapped round
// or taken as the largest.
TEST(NumbersCli, EveryNumberOptionReadsDecimal) {
  Folder dir;
  dir.write("forever.vn", "main()\n  while (1)\n    x = 1\n");
  fs::copy_file(examples / "race.vn", dir / "race.vn");
  dir.write("tests.toml", "[assignment]\nfile = \"p.vn\"\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;  // in standard output or standard error
  };
  const Case cases[] = {
      {{"run", "forever.vn", "--limit", "010"}, 4, "more than 10 (raise"},
      {{"run", "forever.vn", "--limit", "0x10"}, 5, "--limit: 0x10 is hexadecimal: numbers are written in decimal"},
      {{"run", "forever.vn", "--limit", "1073741825"}, 5, "--limit: 1073741825 is not a number from 0 to 1073741824"},
      {{"run", "forever.vn", "--limit", "5", "--schedule", "random", "--seed", "010"}, 4, "seed 10\n"},
      {{"run", "forever.vn", "--schedule", "random", "--seed", "0x10"}, 5, "--seed: 0x10 is hexadecimal"},
      {{"run", "forever.vn", "--schedule", "random", "--seed", "-1"}, 5, "--seed: -1 is not a number from 0 to"},
      {{"run", "forever.vn", "--schedule", "random", "--seed", "18446744073709551616"},
       5,
       "--seed: 18446744073709551616 is not a number from 0 to 18446744073709551615"},
      {{"run", "forever.vn", "--limit", "3", "--dump-mem", "010-011"}, 4, "memory 10 to 11:"},
      {{"run", "forever.vn", "--dump-mem", ""}, 5, "--dump-mem takes FROM-TO"},
      {{"run", "forever.vn", "--dump-mem", "0x10-0x20"}, 5, "0x10 is hexadecimal"},
      {{"trace", "forever.vn", "--limit", "20", "--json", "--from", "010", "--to", "010"}, 4, "{\"step\":10,"},
      {{"trace", "forever.vn", "--limit", "20", "--json", "--at", "0104"}, 4, "\"pc\":104,"},
      {{"trace", "forever.vn", "--core", "0x1"}, 5, "--core: 0x1 is hexadecimal"},
      {{"trace", "forever.vn", "--from", "0x10"}, 5, "--from: 0x10 is hexadecimal"},
      {{"trace", "forever.vn", "--at", "-5"}, 5, "--at: -5 is not a number"},
      {{"race", "race.vn", "--seeds", "010-012", "--jobs", "02"}, 0, "seeds 10 to 12: 3 runs"},
      {{"race", "race.vn", "--seeds", ""}, 5, "--seeds takes FIRST-LAST"},
      {{"race", "race.vn", "--seeds", "0x1-0x5"}, 5, "0x1 is hexadecimal"},
      {{"race", "race.vn", "--jobs", "0x2"}, 5, "--jobs: 0x2 is hexadecimal"},
      {{"grade", "tests.toml", "p.vn", "--jobs", "0x2"}, 5, "--jobs: 0x2 is hexadecimal"},
      {{"grade", "tests.toml", "p.vn", "--cpu-seconds", "010", "--memory-mb", "0x40"}, 5, "--memory-mb: 0x40"},
  };
  for (const Case& c : cases) {
    const Ran r = vornin(dir, c.args);
    std::string what;
    for (const std::string& a : c.args) what += " " + a;
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << what << ": no '" << c.says << "' in\n"
                                                               << r.out << r.err;
  }
}

}  // namespace
