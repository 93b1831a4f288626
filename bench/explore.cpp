// vornexplore: the exploration of every schedule, measured. For race.vn, peterson.vn (each
// core enters its critical section five times), badlock.vn and a program whose two cores
// hand a token back and forth for ever: the states explored with the reduction and without
// it, the median time of five explorations of each, the states per second and the memory the
// states took. Prints a Markdown table. Run it on one core: taskset -c 0 vornexplore.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build/program.hpp"
#include "explore/explorer.hpp"

namespace {

const char* const pingpong =
    "asm()\n"
    "turn\n"
    "pong()\n"
    "  while (1)\n"
    "    while (turn == 0) ;\n"
    "    turn = 0\n"
    "boot()\n"
    "  asm(\":core1\")\n"
    "  asm(\"mov fp #10800\")\n"
    "  asm(\"mov sp #10400\")\n"
    "  asm(\"jal rads pong\")\n"
    "main()\n"
    "  asm(\"mov r1 #core1\")\n"
    "  asm(\"st r1 20\")\n"
    "  syscall(15, 0)\n"
    "  while (1)\n"
    "    while (turn == 1) ;\n"
    "    turn = 1\n";

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The median of five explorations.
toolchain::Exploration measured(const std::string& object, bool reduce) {
  toolchain::ExploreOptions o;
  o.reduce = reduce;
  std::vector<toolchain::Exploration> runs;
  for (int k = 0; k < 5; ++k) runs.push_back(*toolchain::explore(object, o));
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  return runs[2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string examples = argc > 1 ? argv[1] : "examples";
  struct Program {
    std::string name, text;
  };
  const std::vector<Program> programs = {{"race.vn", readfile(examples + "/race.vn")},
                                         {"peterson.vn", readfile(examples + "/peterson.vn")},
                                         {"badlock.vn", readfile(examples + "/badlock.vn")},
                                         {"pingpong.vn", pingpong}};
  std::printf("| program | reduction | outcomes | states | seconds | states per second | MB |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|\n");
  for (const Program& p : programs) {
    const toolchain::Program built = toolchain::build(p.name, toolchain::Kind::source, p.text);
    if (built.failed != toolchain::Stage::none) {
      std::fprintf(stderr, "vornexplore: %s does not build\n", p.name.c_str());
      return 1;
    }
    for (const bool reduce : {true, false}) {
      const toolchain::Exploration e = measured(built.object, reduce);
      std::printf("| %s | %s | %zu | %llu | %.3f | %.0f | %.1f |\n", p.name.c_str(), reduce ? "on" : "off",
                  e.outcomes.size(), static_cast<unsigned long long>(e.states), e.seconds,
                  static_cast<double>(e.states) / e.seconds, static_cast<double>(e.bytes) / (1 << 20));
    }
  }
  return 0;
}
