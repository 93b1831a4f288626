// The commands whose files this branch does not have yet: each says so and ends with the
// usage status. The definitions are weak, so that a command's own file, once it is in the
// build, takes its place with nothing to change here; this file goes when the last has come.
#include <iostream>

#include "commands.hpp"

namespace vorn {

namespace {

int unbuilt(const char* name) {
  std::cerr << "vorn: the command '" << name << "' is not part of this build yet\n";
  return statusUsage;
}

}  // namespace

[[gnu::weak]] int runcommand(const RunArgs&) { return unbuilt("run"); }
[[gnu::weak]] int checkcommand(const CheckArgs&) { return unbuilt("check"); }
[[gnu::weak]] int tracecommand(const RunArgs&) { return unbuilt("trace"); }
[[gnu::weak]] int discommand(const DisArgs&) { return unbuilt("dis"); }
[[gnu::weak]] int racecommand(const RunArgs&) { return unbuilt("race"); }

}  // namespace vorn
