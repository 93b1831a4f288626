// Every command of vorn, one line each, in the order the help lists them. A command is
// written in vorn/<name>command.cpp, which defines <name>command(app): it adds its
// subcommand to the command line with its options and help, and gives the function that
// carries it out once the line is read. The list is expanded wherever the commands are
// needed: their declarations here, the command line in commandline.cpp.
#pragma once

#include <functional>

#define VORN_COMMANDS(X) \
  X(run)                 \
  X(check)               \
  X(trace)               \
  X(dis)                 \
  X(race)                \
  X(debug)               \
  X(lsp)                 \
  X(dap)                 \
  X(grade)               \
  X(similar)             \
  X(help)

namespace CLI {
class App;
}

namespace vorn {

// What carries out a command whose options have been read: gives the exit status.
using Runner = std::function<int()>;

#define VORN_DECLARE_COMMAND(name) Runner name##command(CLI::App& app);
VORN_COMMANDS(VORN_DECLARE_COMMAND)
#undef VORN_DECLARE_COMMAND

}  // namespace vorn
