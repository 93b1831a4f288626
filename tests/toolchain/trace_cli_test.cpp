// vorn trace as a user runs it. Every example's JSON trace fits the schema line by line and
// tells the run vornsim itself gives (the built compile, vornax and vornsim): the same bytes
// and lines in the same order, the same end and counts; each step's old registers and words
// are what the steps before left. The filters show exactly the steps they name, a seed gives
// the same run every time, and each way a trace fails ends with its status and message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spawn.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using spawn::Folder;
using spawn::Ran;

const std::string vorn = VORN_PATH;

Ran trace(const Folder& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{vorn, "trace"};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn::run(argv, dir);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) all.push_back(l);
  return all;
}

// The bytes a JSON string stands for, each character one byte (U+0000 to U+00FF).
std::string bytesof(const json& j) {
  std::string bytes;
  const std::string utf8 = j.get<std::string>();
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const auto b = static_cast<unsigned char>(utf8[k]);
    if (b < 0x80) {
      bytes += static_cast<char>(b);
    } else {
      EXPECT_TRUE(b == 0xC2 || b == 0xC3) << "a character above U+00FF in " << utf8;
      const auto next = static_cast<unsigned char>(utf8[++k]);
      bytes += static_cast<char>(((b & 0x03u) << 6) | (next & 0x3Fu));
    }
  }
  return bytes;
}

bool isint(const json& j) { return j.is_number_integer(); }
bool isintornull(const json& j) { return j.is_null() || isint(j); }
bool isstringornull(const json& j) { return j.is_null() || j.is_string(); }

// Whether an object holds exactly these keys.
bool haskeys(const json& j, const std::set<std::string>& keys) {
  std::set<std::string> got;
  for (const auto& [k, v] : j.items()) got.insert(k);
  return got == keys;
}

// Checks one step object against the schema of docs/vorn.md (with --explain, its key too).
void checkstep(const json& s, const std::string& where) {
  std::set<std::string> keys = {"step", "core", "pc", "word", "text", "line", "function", "regs", "mem", "out", "note"};
  if (s.contains("explain")) {
    EXPECT_TRUE(s["explain"].is_string()) << where;
    keys.insert("explain");
  }
  ASSERT_TRUE(haskeys(s, keys)) << where << s.dump();
  EXPECT_TRUE(isint(s["step"]) && s["step"].get<long>() >= 1) << where;
  EXPECT_TRUE(s["core"] == 0 || s["core"] == 1) << where;
  EXPECT_TRUE(isint(s["pc"]) && isint(s["word"])) << where;
  EXPECT_TRUE(s["text"].is_string() && !s["text"].get<std::string>().empty()) << where;
  EXPECT_TRUE(isintornull(s["line"]) && isstringornull(s["function"])) << where;
  ASSERT_TRUE(s["regs"].is_object()) << where;
  for (const auto& [name, change] : s["regs"].items()) {
    EXPECT_EQ(name[0], 'r') << where;
    const int n = std::stoi(name.substr(1));
    EXPECT_TRUE(n >= 1 && n <= 31 && name.substr(1) == std::to_string(n)) << where << name;
    EXPECT_TRUE(change.is_array() && change.size() == 2 && isint(change[0]) && isint(change[1])) << where;
    EXPECT_NE(change[0], change[1]) << where;
  }
  ASSERT_TRUE(s["mem"].is_array() && s["mem"].size() <= 1) << where;
  for (const json& w : s["mem"]) {
    EXPECT_TRUE(w.is_array() && w.size() == 3 && isint(w[0]) && isint(w[1]) && isint(w[2])) << where;
  }
  EXPECT_TRUE(s["out"].is_string() && s["note"].is_string()) << where;
}

// Checks the summary object against the schema.
void checksummary(const json& j, const std::string& where) {
  ASSERT_TRUE(haskeys(j, {"summary"})) << where;
  const json& s = j["summary"];
  ASSERT_TRUE(
      haskeys(s, {"status", "outcome", "schedule", "seed", "limit", "steps", "cores", "error", "functions", "heap"}))
      << where << s.dump();
  EXPECT_TRUE(isint(s["status"]) && s["outcome"].is_string() && isint(s["limit"]) && isint(s["steps"])) << where;
  EXPECT_TRUE(s["schedule"] == "alternate" || s["schedule"] == "random") << where;
  EXPECT_EQ(s["seed"].is_null(), s["schedule"] == "alternate") << where;
  ASSERT_TRUE(s["cores"].is_array() && s["cores"].size() == 2) << where;
  for (const json& c : s["cores"]) {
    EXPECT_TRUE(haskeys(c, {"core", "end", "count"})) << where;
    const std::set<std::string> ends{"none", "stopped", "limit", "error", "running"};
    EXPECT_TRUE(ends.count(c["end"].get<std::string>()) == 1) << where;
  }
  if (!s["error"].is_null()) {
    EXPECT_TRUE(haskeys(s["error"], {"core", "at", "text"})) << where;
  }
  for (const json& f : s["functions"]) {
    EXPECT_TRUE(haskeys(f, {"name", "counts"}) && isstringornull(f["name"]) && f["counts"].size() == 2) << where;
  }
  EXPECT_TRUE(haskeys(s["heap"], {"start", "words"})) << where;
}

// A JSON trace read back: its steps and its summary, each line checked against the schema.
struct JsonTrace {
  std::vector<json> steps;
  json summary;
};

JsonTrace parsed(const std::string& out, const std::string& where) {
  JsonTrace t;
  const std::vector<std::string> all = lines(out);
  EXPECT_FALSE(all.empty()) << where;
  for (std::size_t k = 0; k < all.size(); ++k) {
    json j;
    try {
      j = json::parse(all[k]);
    } catch (const json::parse_error& e) {
      ADD_FAILURE() << where << " line " << k + 1 << ": " << e.what();
      continue;
    }
    if (k + 1 == all.size()) {
      checksummary(j, where);
      t.summary = j.value("summary", json::object());
    } else {
      checkstep(j, where + " line " + std::to_string(k + 1));
      t.steps.push_back(j);
    }
  }
  return t;
}

// What vornsim prints for an example, after its load line, built by the built programs.
struct Simulated {
  std::string transcript;
  int status;
};

Simulated vornsim(const Folder& dir, const std::string& name) {
  const fs::path file = name;
  std::string asmfile = name;
  if (file.extension() == ".vn") {
    asmfile = file.stem().string() + ".s";
    const Ran c = spawn::run({COMPILE_PATH, name}, dir);
    EXPECT_EQ(c.status, 0) << name;
    dir.write(asmfile, c.out);
  }
  if (file.extension() != ".obj") {
    EXPECT_EQ(spawn::run({VORNAX_PATH, asmfile}, dir).status, 0) << name;
  }
  const Ran s = spawn::run({VORNSIM_PATH, file.stem().string() + ".obj"}, dir);
  return Simulated{s.out.substr(s.out.find('\n') + 1), s.status};
}

// The statements of vorn dis's text for a program, by the address in their comment.
std::map<std::int64_t, std::string> statements(const Folder& dir, const std::string& name) {
  std::map<std::int64_t, std::string> byaddress;
  std::istringstream lines(spawn::run({VORN_PATH, "dis", name}, dir).out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t semi = line.find(';');
    if (line.rfind("  ", 0) != 0 || semi == std::string::npos) continue;  // a statement line
    std::string text = line.substr(2, semi - 2);
    text.erase(text.find_last_not_of(' ') + 1);
    const std::string comment = line.substr(semi + 2);
    if (comment.find(' ') != std::string::npos) continue;  // a stand-in, which the trace explains
    byaddress[std::stoll(comment)] = text;
  }
  return byaddress;
}

TEST(TraceCli, EveryExampleTellsTheRunVornsimGives) {
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/examples")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".vn" && ext != ".s" && ext != ".obj") continue;
    ++examples;
    const std::string name = entry.path().filename().string();
    Folder dir;
    fs::copy_file(entry.path(), dir / name);
    const Simulated sim = vornsim(dir, name);
    const Ran r = trace(dir, {name, "--json"});
    EXPECT_EQ(r.err, "") << name;
    const JsonTrace t = parsed(r.out, name);
    const json& sum = t.summary;
    const std::map<std::int64_t, std::string> listed = statements(dir, name);

    // The bytes printed and vornsim's lines, step by step, make vornsim's transcript.
    std::string transcript;
    for (const json& s : t.steps) transcript += bytesof(s["out"]) + bytesof(s["note"]);
    EXPECT_EQ(transcript, sim.transcript) << name;
    EXPECT_EQ(r.status, sum["status"]) << name;
    EXPECT_EQ(sim.status == 1, r.status == 3) << name;  // vornsim's status 1: a run-time error

    // Steps from 1 without a gap; each instruction is one core's; functions add up to cores.
    long count[2] = {0, 0};
    std::map<int, std::map<std::string, std::int64_t>> regs;  // each core's registers as the steps left them
    std::map<std::int64_t, std::int64_t> mem;                 // the words the steps wrote
    for (std::size_t k = 0; k < t.steps.size(); ++k) {
      const json& s = t.steps[k];
      EXPECT_EQ(s["step"], k + 1) << name;
      const int core = s["core"];
      const bool outside = s["pc"] < 0 || s["pc"] >= 20000;
      if (!outside) ++count[core];
      for (const auto& [reg, change] : s["regs"].items()) {
        const std::int64_t before = regs[core].count(reg) ? regs[core][reg] : 0;
        EXPECT_EQ(change[0].get<std::int64_t>(), before) << name << " step " << k + 1 << " " << reg;
        regs[core][reg] = change[1].get<std::int64_t>();
      }
      for (const json& w : s["mem"]) {
        const auto addr = w[0].get<std::int64_t>();
        if (mem.count(addr)) {
          EXPECT_EQ(w[1].get<std::int64_t>(), mem[addr]) << name << " step " << k + 1;
        }
        mem[addr] = w[2].get<std::int64_t>();
      }
      // The instruction as vorn dis writes it, while the program has not written over it.
      if (!outside && !mem.count(s["pc"].get<std::int64_t>()) && listed.count(s["pc"].get<std::int64_t>())) {
        EXPECT_EQ(s["text"], listed.at(s["pc"].get<std::int64_t>())) << name << " step " << k + 1;
      }
      if (ext == ".s" && !outside) {
        EXPECT_FALSE(s["line"].is_null()) << name << " step " << k + 1;
      }
      if (ext == ".obj") {
        EXPECT_TRUE(s["line"].is_null() && s["function"].is_null()) << name;
      }
    }
    EXPECT_EQ(sum["steps"], t.steps.size()) << name;
    long byfunction[2] = {0, 0};
    for (const json& f : sum["functions"]) {
      byfunction[0] += f["counts"][0].get<long>();
      byfunction[1] += f["counts"][1].get<long>();
    }
    for (std::size_t c = 0; c < 2; ++c) {
      EXPECT_EQ(sum["cores"][c]["count"], count[c]) << name << " core " << c;
      EXPECT_EQ(byfunction[c], count[c]) << name << " core " << c;
    }
  }
  EXPECT_GT(examples, 20);
}

TEST(TraceCli, TheColumnsShowEveryStepTheJsonShows) {
  Folder dir;
  fs::copy_file(SOURCE_DIR "/examples/dualcore.vn", dir / "dualcore.vn");
  const JsonTrace j = parsed(trace(dir, {"dualcore.vn", "--json"}).out, "dualcore");
  const std::vector<std::string> text = lines(trace(dir, {"dualcore.vn"}).out);
  ASSERT_GT(text.size(), j.steps.size());
  for (std::size_t k = 0; k < j.steps.size(); ++k) {
    std::istringstream row(text[k + 1]);
    long step = 0, pc = 0;
    int core = -1;
    row >> step >> core >> pc;
    EXPECT_EQ(step, j.steps[k]["step"]);
    EXPECT_EQ(core, j.steps[k]["core"]);
    EXPECT_EQ(pc, j.steps[k]["pc"]);
    EXPECT_NE(text[k + 1].find(j.steps[k]["text"].get<std::string>()), std::string::npos) << text[k + 1];
  }
  EXPECT_EQ(text[j.steps.size() + 1], "");
  EXPECT_EQ(text[j.steps.size() + 2], "end: every core that ran stopped (status 0)");
}

// --explain adds the explanation of every step, as a last column and as the key explain,
// and changes nothing else; without it no step has the key.
TEST(TraceCli, ExplainAddsWhatEachStepDidAndNothingElse) {
  Folder dir;
  fs::copy_file(SOURCE_DIR "/examples/dualcore.vn", dir / "dualcore.vn");
  const JsonTrace plain = parsed(trace(dir, {"dualcore.vn", "--json"}).out, "dualcore");
  const JsonTrace explained = parsed(trace(dir, {"dualcore.vn", "--json", "--explain"}).out, "dualcore explained");
  ASSERT_EQ(plain.steps.size(), explained.steps.size());
  std::set<std::string> words;
  for (std::size_t k = 0; k < plain.steps.size(); ++k) {
    EXPECT_FALSE(plain.steps[k].contains("explain"));
    json e = explained.steps[k];
    ASSERT_TRUE(e.contains("explain")) << k;
    const std::string what = e["explain"];
    EXPECT_FALSE(what.empty()) << k;
    words.insert(what.substr(0, what.find(' ')));
    e.erase("explain");
    EXPECT_EQ(e, plain.steps[k]) << k;
  }
  EXPECT_GE(words.size(), 6u);  // loads, stores, sets, jumps, calls, prints...
  const std::vector<std::string> text = lines(trace(dir, {"dualcore.vn", "--explain"}).out);
  ASSERT_GT(text.size(), plain.steps.size());
  EXPECT_NE(text[0].find("; what it did"), std::string::npos);
  for (std::size_t k = 0; k < plain.steps.size(); ++k) {
    const std::string tail = "  ; " + explained.steps[k]["explain"].get<std::string>();
    EXPECT_TRUE(text[k + 1].ends_with(tail)) << text[k + 1];
  }
}

// The steps of a trace of the racy example under the filter, and those of the whole trace
// that the filter names, found here.
TEST(TraceCli, EachFilterShowsExactlyTheStepsItNames) {
  Folder dir;
  fs::copy_file(SOURCE_DIR "/examples/race.vn", dir / "race.vn");
  fs::copy_file(SOURCE_DIR "/examples/asm-twocores.s", dir / "twocores.s");
  struct Case {
    std::string file;
    std::vector<std::string> filter;
    std::function<bool(const json&)> names;
  };
  const std::vector<Case> cases = {
      {"race.vn", {"--core", "1"}, [](const json& s) { return s["core"] == 1; }},
      {"race.vn", {"--from", "10", "--to", "20"}, [](const json& s) { return s["step"] >= 10 && s["step"] <= 20; }},
      {"race.vn", {"--at", "103"}, [](const json& s) { return s["pc"] == 103; }},
      {"race.vn", {"--function", "work"}, [](const json& s) { return s["function"] == "work"; }},
      {"race.vn",
       {"--function", "main", "--core", "0", "--to", "50"},
       [](const json& s) { return s["function"] == "main" && s["step"] <= 50; }},
      {"twocores.s", {"--function", "more"}, [](const json& s) { return s["function"] == "MORE"; }},
  };
  for (const Case& c : cases) {
    const JsonTrace whole = parsed(trace(dir, {c.file, "--json"}).out, c.file);
    std::vector<std::string> args{c.file, "--json"};
    args.insert(args.end(), c.filter.begin(), c.filter.end());
    const JsonTrace some = parsed(trace(dir, args).out, c.file);
    std::vector<json> wanted;
    for (const json& s : whole.steps) {
      if (c.names(s)) wanted.push_back(s);
    }
    EXPECT_FALSE(wanted.empty()) << c.filter[0];
    EXPECT_EQ(some.steps, wanted) << c.filter[0];
    EXPECT_EQ(some.summary, whole.summary) << c.filter[0];  // the run is whole whatever is shown
  }
}

TEST(TraceCli, ASeedGivesTheSameRunEveryTime) {
  Folder dir;
  fs::copy_file(SOURCE_DIR "/examples/race.vn", dir / "race.vn");
  const Ran first = trace(dir, {"race.vn", "--schedule", "random", "--seed", "12"});
  const Ran again = trace(dir, {"race.vn", "--schedule", "random", "--seed", "12"});
  EXPECT_EQ(first.err, "seed 12\n");
  EXPECT_EQ(first.out, again.out);
  EXPECT_EQ(first.err, again.err);
  // Other seeds interleave the cores otherwise.
  bool other = false;
  for (int seed = 13; seed < 20 && !other; ++seed) {
    other = trace(dir, {"race.vn", "--schedule", "random", "--seed", std::to_string(seed)}).out != first.out;
  }
  EXPECT_TRUE(other);
  // A seed from the clock is printed, and replays the run.
  const Ran clocked = trace(dir, {"race.vn", "--schedule", "random", "--json"});
  ASSERT_EQ(clocked.err.rfind("seed ", 0), 0u) << clocked.err;
  const std::string seed = clocked.err.substr(5, clocked.err.size() - 6);
  EXPECT_EQ(clocked.err, std::string("seed ").append(seed).append("\n"));
  EXPECT_EQ(trace(dir, {"race.vn", "--schedule", "random", "--json", "--seed", seed}).out, clocked.out);
  EXPECT_EQ(parsed(clocked.out, "clocked").summary["seed"].get<std::uint64_t>(), std::stoull(seed));
}

TEST(TraceCli, EachFailureEndsWithItsStatusAndMessage) {
  Folder dir;
  dir.write("syntax.vn", "main()\n  x = = 1\n");
  dir.write("bad.s", ".symbol\n.code 100\n  move r1 #1\n.data 5000\n.end\n");
  dir.write("divide.vn", "main()\n  a = 0\n  print(7 / a)\n");
  dir.write("loop.vn", "main()\n  a = 0\n  while (1)\n    a = a + 1\n");
  dir.write("empty.obj", "");
  dir.write("short.obj", "586417, 100, 2, 1, 2");
  dir.write("prog.txt", "main()\n");
  dir.write("calls.vn", "f()\n  return 1\nmain()\n  f()\n");
  fs::create_directory(dir / "folder.vn");
  fs::copy_file(SOURCE_DIR "/examples/hello.obj", dir / "hello.obj");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // what standard error holds, in part
  };
  const Case cases[] = {
      {{"syntax.vn"}, 1, "syntax.vn:2:7: error: the value is missing after '=' [syntax]\n"},
      {{"bad.s"}, 2, "bad.s:3:3: error: 'move' is no instruction [undefined op]\n"},
      {{"divide.vn"}, 3, ""},
      {{"loop.vn", "--limit", "20"}, 4, ""},
      {{"missing.vn"}, 5, "vorn: cannot read missing.vn: no such file or directory\n"},
      {{"folder.vn"}, 5, "vorn: cannot read folder.vn: it is a folder\n"},
      {{"prog.txt"},
       5,
       "vorn: prog.txt: not a program: its name must end in .vn (a source), .s (assembly text) or .obj"},
      {{"empty.obj"}, 5, "empty.obj: error: the file is not an object file [not vorn object]\n"},
      {{"short.obj"}, 5, "short.obj: error: the object file is damaged: "},
      {{"hello.obj", "--function", "main"}, 5, "an object file has no functions"},
      {{"calls.vn", "--function", "g"}, 5, "calls.vn has no function 'g'; its functions are: f main\n"},
      {{"calls.vn", "--from", "9", "--to", "3"}, 5, "--from 9 comes after --to 3"},
      {{"calls.vn", "--core", "2"}, 5, "--core"},
  };
  for (const Case& c : cases) {
    const Ran r = trace(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.args[0];
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[0] << ": " << r.err;
    }
    if (c.status == 1 || c.status == 2 || c.status == 5) {
      EXPECT_EQ(r.out, "") << c.args[0];
    }
  }
  // The run-time error is the last step's, and the summary's.
  const JsonTrace t = parsed(trace(dir, {"divide.vn", "--json"}).out, "divide");
  ASSERT_FALSE(t.steps.empty());
  EXPECT_EQ(t.steps.back()["note"].get<std::string>().rfind("error: divide by zero at ", 0), 0u);
  EXPECT_EQ(t.summary["error"]["text"], "divide by zero");
  EXPECT_EQ(t.summary["cores"][0]["end"], "error");
  // At the limit: the pass in which core 0 passes it is the last.
  const JsonTrace l = parsed(trace(dir, {"loop.vn", "--json", "--limit", "20"}).out, "loop");
  EXPECT_EQ(l.summary["cores"][0]["count"], 21);
  EXPECT_EQ(l.summary["cores"][0]["end"], "limit");
}

TEST(TraceCli, AFullDiskFailsTheTrace) {
  Folder dir;
  fs::copy_file(SOURCE_DIR "/examples/factorial.vn", dir / "factorial.vn");
  const Ran r = spawn::run({"/bin/sh", "-c", std::string(vorn).append(" trace factorial.vn > /dev/full")}, dir);
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("cannot write the trace"), std::string::npos) << r.err;
}

}  // namespace
