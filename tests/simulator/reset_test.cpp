// One process runs many programs (the tests, the fuzz target, the front end's grader): after
// resetmachine a run must print exactly what it prints in a fresh process, whatever ran before.
#include "capture.hpp"
#include "loader.hpp"
#include "machine.hpp"
#include "run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One machine for every run: resetmachine must leave nothing of the run before.
vornsim::Machine sim;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a run of the object file prints after its load line, "<exit N>" after an error.
std::string runobject(const fs::path& obj) {
  Capture out;
  vornsim::resetmachine(sim, out.file());
  try {
    vornsim::loadobj(sim, obj.c_str());
    vornsim::startstate(sim);
    vornsim::run(sim);
  } catch (const vornsim::Exit& e) {
    return out.text() + "<exit " + std::to_string(e.status) + ">";
  }
  const std::string text = out.text();
  return text.substr(text.find('\n') + 1);
}

// The example object files, and a pair of fixtures: leaves.obj leaves memory, registers of
// both cores and word 20 changed; fresh.obj prints a register of each core and a memory word
// it never set, which a fresh machine holds as 0.
TEST(Reset, EveryObjectRunsAfterEveryOtherAsInAFreshProcess) {
  std::vector<fs::path> objects = {fs::path(VORN_CASES) / "leaves.obj", fs::path(VORN_CASES) / "fresh.obj"};
  for (const auto& entry : fs::directory_iterator(VORN_EXAMPLES)) {
    if (entry.path().extension() == ".obj") objects.push_back(entry.path());
  }
  for (const fs::path& first : objects) {
    for (const fs::path& second : objects) {
      if (first == second) continue;
      runobject(first);
      const std::string out = readfile(fs::path(second).replace_extension(".out"));
      EXPECT_EQ(runobject(second), out.substr(out.find('\n') + 1)) << first << " then " << second;
    }
  }
}

}  // namespace
