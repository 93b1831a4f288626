// The options of the commands that run a program (run, trace, race): the program and the
// limit, and for a single run its schedule and seed; and the seed such a run uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "run/session.hpp"

namespace CLI {
class App;
}

namespace vorn {

struct ProgramArgs {
  std::string file;
  toolchain::RunOptions run;
  std::string schedule = "alternate";  // --schedule as given; run.schedule the one it names
  std::optional<std::uint64_t> seed;   // --seed, when given
  bool werror = false;
  bool nowatch = false;  // --no-watch: the run without the watch's checks
};

// FILE and --limit: what every command that runs a program takes.
void programoptions(CLI::App* cmd, ProgramArgs& a);

// FILE, --limit, --schedule and --seed: what a command that runs a program once takes.
void runoptions(CLI::App* cmd, ProgramArgs& a);

// --no-watch, of the commands that watch the run (run and trace; race never watches).
void watchoption(CLI::App* cmd, ProgramArgs& a);

// The seed of a run: under the random schedule the one given or one from the clock, told on
// standard error ("seed S") unless quiet, so that the run can be replayed.
std::uint64_t seedof(const ProgramArgs& a, bool quiet);

}  // namespace vorn
