// vorn's exit statuses (the numbers are the toolchain's, run/outcomes.hpp) and what each
// means for each command: one table, from which `vorn --help` and each command's help write
// their lines about the statuses.
#pragma once

#include <string>
#include <string_view>

#include "run/outcomes.hpp"

namespace vorn {

using toolchain::Status;
using toolchain::statusAssemble;
using toolchain::statusCompile;
using toolchain::statusLimit;
using toolchain::statusLost;
using toolchain::statusOk;
using toolchain::statusRuntime;
using toolchain::statusUnended;
using toolchain::statusUsage;

// The statuses a command ends with, one a line under the heading, for its help.
std::string statushelp(std::string_view command, std::string_view heading = "Exit status:");

// The statuses for vorn's own help: those of the commands that run a program, then each
// other command's where it means otherwise.
std::string topstatushelp();

}  // namespace vorn
