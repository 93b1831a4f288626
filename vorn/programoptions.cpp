#include "programoptions.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

#include "decimal.hpp"
#include "run/clockseed.hpp"
#include "text/numbers.hpp"

namespace vorn {

void programoptions(CLI::App* cmd, ProgramArgs& a) {
  cmd->add_option("FILE", a.file, "the program: a source (.vn), assembly text (.s) or object file (.obj)")->required();
  cmd->add_option("--limit", a.run.limit, "instructions each core may execute (default 10000)")
      ->transform(decimal(0, toolchain::largestLimit));
}

void runoptions(CLI::App* cmd, ProgramArgs& a) {
  programoptions(cmd, a);
  cmd->add_option("--schedule", a.schedule,
                  "how the two cores take turns: alternate (vornsim's order, the default) or random")
      ->check(CLI::IsMember({"alternate", "random"}))
      ->each([&a](const std::string& name) { a.run.schedule = *toolchain::schedulenamed(name); });
  cmd->add_option("--seed", a.seed, "the random schedule's seed (default: from the clock)")
      ->transform(decimal(0, toolchain::largestSeed, false));
}

std::uint64_t seedof(const ProgramArgs& a, bool quiet) {
  if (a.run.schedule != toolchain::Schedule::random) return a.run.seed;
  const std::uint64_t seed = a.seed ? *a.seed : toolchain::clockseed();
  if (!quiet) std::cerr << "seed " << seed << "\n";
  return seed;
}

}  // namespace vorn
