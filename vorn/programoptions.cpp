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
  const CLI::Validator schedule(
      [](std::string& text) {
        const toolchain::Result<toolchain::ScheduleText> s = toolchain::scheduleof(text);
        return s ? std::string() : s.error();
      },
      "alternate|random|replay:CORE:COUNT,...");
  cmd->add_option("--schedule", a.schedule,
                  "how the two cores take turns: alternate (vornsim's order, the default), random, or "
                  "replay:0:12,1:3,... (the core of each step at which both are active, as vorn race --all gives)")
      ->check(schedule)
      ->each([&a](const std::string& text) {
        const toolchain::Result<toolchain::ScheduleText> s = toolchain::scheduleof(text);
        a.run.schedule = s->schedule;
        a.run.replay = s->replay;
      });
  cmd->add_option("--seed", a.seed, "the random schedule's seed (default: from the clock)")
      ->transform(decimal(0, toolchain::largestSeed, false));
}

void watchoption(CLI::App* cmd, ProgramArgs& a) {
  cmd->add_flag("--no-watch", a.nowatch,
                "run without the watch: the checks of the run the machine does not make (the stack running "
                "over, a store outside an array, a local read before it is assigned, core 1 started at no label)");
}

std::uint64_t seedof(const ProgramArgs& a, bool quiet) {
  if (a.run.schedule != toolchain::Schedule::random) return a.run.seed;
  const std::uint64_t seed = a.seed ? *a.seed : toolchain::clockseed();
  if (!quiet) std::cerr << "seed " << seed << "\n";
  return seed;
}

}  // namespace vorn
