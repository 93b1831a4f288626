// vorn dap: the debug adapter for editors, on standard input and output. The program, its
// limit and schedule come in the launch configuration, not on the command line.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>

#include "adapter.hpp"
#include "commands.hpp"
#include "statuses.hpp"

namespace vorn {

Runner dapcommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("dap", "the debug adapter for editors (Debug Adapter Protocol on standard input and output)");
  cmd->footer(
      "\nAn editor starts it and sends the launch configuration: program (a .vn, .s or .obj),\n"
      "limit, schedule (alternate or random), seed and stopOnEntry. docs/editors.md tells more.\n\n" +
      statushelp("dap") + "\nExample:\n  vorn dap\n");
  return [] { return dap::serve(STDIN_FILENO, stdout); };
}

}  // namespace vorn
