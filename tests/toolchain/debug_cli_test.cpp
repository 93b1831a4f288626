// vorn debug as a user drives it with a file of commands: its stops step by step are the steps
// of vorn trace --json of the same run, forward and back; its fixed forms; its exit statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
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

std::vector<json> lines(const std::string& text) {
  std::vector<json> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(json::parse(line));
  return all;
}

std::string repeat(const std::string& command, long times) {
  std::string text;
  for (long k = 0; k < times; ++k) text += command + "\n";
  return text;
}

// Every example, stepped an instruction at a time to its end: each stop carries the step of
// vorn trace --json, and the end the trace's summary; then stepped back to the start, each
// stop carries the step that brought the run there again.
TEST(DebugCli, StepsForwardAndBackAreTheTracesSteps) {
  for (const auto& e : fs::directory_iterator(fs::path(SOURCE_DIR) / "examples")) {
    const std::string ext = e.path().extension();
    if (ext != ".vn" && ext != ".s" && ext != ".obj") continue;
    const std::string file = e.path().string();
    for (const std::vector<std::string>& schedule :
         {std::vector<std::string>{}, std::vector<std::string>{"--schedule", "random", "--seed", "5"}}) {
      Folder dir;
      std::vector<std::string> args = {vorn, "trace", file, "--json"};
      args.insert(args.end(), schedule.begin(), schedule.end());
      const std::vector<json> trace = lines(spawn::run(args, dir).out);
      ASSERT_GT(trace.size(), 1u) << file;
      const auto steps = static_cast<long>(trace.size()) - 1;
      args[1] = "debug";
      const Ran r = spawn::run(args, dir, repeat("si", steps) + repeat("back", steps));
      std::vector<json> answers = lines(r.out);
      std::vector<json> stops;
      json end;
      for (const json& a : answers) {
        if (a["kind"] == "stop") stops.push_back(a);
        if (a["kind"] == "end") end = a;
      }
      // The first stop, one after each step but the last (which ends the run), then one after
      // each step back.
      ASSERT_EQ(stops.size(), static_cast<std::size_t>(2 * steps)) << file;
      const auto same = [&](json stop, long step, const std::string& how) {
        for (const char* key : {"kind", "reason", "next"}) stop.erase(key);
        if (step == 0) {
          EXPECT_EQ(stop, (json{{"step", 0}})) << file << " " << how;
        } else {
          json want = trace[static_cast<std::size_t>(step - 1)];
          if (how == "back") want["out"] = want["note"] = "";  // nothing new is printed going back
          EXPECT_EQ(stop, want) << file << " " << how << " at step " << step;
        }
      };
      for (long k = 1; k < steps; ++k) same(stops[static_cast<std::size_t>(k)], k, "forward");
      for (long k = 0; k < steps; ++k) same(stops[static_cast<std::size_t>(steps + k)], steps - 1 - k, "back");
      ASSERT_FALSE(end.is_null()) << file;
      json summary = end;
      for (const char* key : {"kind", "report"}) summary.erase(key);
      EXPECT_EQ(summary, trace.back()["summary"]) << file;
      EXPECT_EQ(r.status, trace.back()["summary"]["status"]) << file;
    }
  }
}

TEST(DebugCli, TheFixedFormsOfATextSession) {
  Folder dir;
  const std::string commands =
      "break fact\n"
      "continue\n"
      "backtrace\n"
      "print n\n"
      "who n\n"
      "next\n"
      "reverse-continue\n"
      "print $fp\n"
      "watch *10001\n"
      "info breakpoints\n"
      "delete\n"
      "goto 0\n"
      "quit\n";
  const Ran r = spawn::run({vorn, "debug", std::string(SOURCE_DIR) + "/examples/factorial.vn"}, dir, commands);
  EXPECT_EQ(r.status, 0);  // quit before the run ended
  const std::vector<std::string> expected = {
      "step 0, core 0, line 0",
      "  100: mov r30 #10500",
      "breakpoint 1 at fact (address 110, line 21)",
      "1! = ",
      "breakpoint 1",
      "step 28, core 0, line 21: if (n <= 1)",
      "  110: le r2 r1 #1",
      "  changed: sp 10001 -> 10000",
      "#0 fact (n = 1) at line 21, address 110",
      "#1 main (i = 1) at line 28, address 143",
      "n = 1",
      "n = 1, written at step 28 by core 0, line 20",
      "step 30, core 0, line 22: return 1",
      "  112: mov r28 #1",
      "breakpoint 1",
      "step 28, core 0, line 21: if (n <= 1)",
      "  110: le r2 r1 #1",
      "  changed: sp 10001 -> 10000",
      "$fp = 10507",
      "watch 2: *10001",
      "1  breakpoint at fact",
      "2  watch *10001",
      "every breakpoint and watch deleted",
      "the start of the run",
      "step 0, core 0, line 0",
      "  100: mov r30 #10500",
  };
  std::istringstream in(r.out);
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) got.push_back(line);
  EXPECT_EQ(got, expected) << r.out;
}

TEST(DebugCli, ItsStatusIsTheRunsOnceItEnded) {
  struct Case {
    const char* what;
    const char* source;
    const char* commands;
    int status;
  };
  const std::vector<Case> cases = {
      {"the run stopped", "main()\n  print(1)\n", "continue\n", 0},
      {"quit before the end", "main()\n  print(1)\n", "step\nquit\n", 0},
      {"end of input before the end", "main()\n  print(1)\n", "step\n", 0},
      {"a run-time error", "main()\n  x = 0\n  print(1 / x)\n", "continue\n", 3},
      {"the limit", "main()\n  while (1)\n    x = 1\n", "continue\n", 4},
      {"back from the end, then quit", "main()\n  print(1)\n", "continue\nback\nquit\n", 0},
      {"a compile error", "main(\n", "", 1},
  };
  for (const Case& c : cases) {
    Folder dir;
    dir.write("p.vn", c.source);
    const Ran r = spawn::run({vorn, "debug", "p.vn"}, dir, c.commands);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
  }
  Folder dir;
  EXPECT_EQ(spawn::run({vorn, "debug", "missing.vn"}, dir, "").status, 5);
  // A fault's diagnostic is told at the end, with the lines of vorn run.
  dir.write("f.vn", "main()\n  x = 0\n  print(1 / x)\n");
  const Ran f = spawn::run({vorn, "debug", "f.vn"}, dir, "continue\n");
  EXPECT_NE(f.out.find("vorn: core 0 stopped at a run-time error after"), std::string::npos) << f.out;
  EXPECT_NE(f.out.find("f.vn:3: run-time error: "), std::string::npos) << f.out;
}

}  // namespace
