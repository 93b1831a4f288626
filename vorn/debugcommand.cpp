// vorn debug FILE: the debugger engine in the terminal. Reads commands a line at a time (with
// line editing and history through libedit when standard input is a terminal, so that a file
// of commands replays a session otherwise) and answers each on standard output; Ctrl-C pauses
// a continue that runs on. Its exit status is the run's once the run has ended.
#include <CLI/CLI.hpp>
#include <editline/readline.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "commands.hpp"
#include "debug/engine.hpp"
#include "debugconsole.hpp"
#include "programfile.hpp"
#include "programoptions.hpp"
#include "statuses.hpp"

namespace vorn {

namespace {

struct DebugArgs : ProgramArgs {
  bool json = false;
};

toolchain::Debugger* running = nullptr;  // the engine Ctrl-C pauses

extern "C" void interrupted(int) {
  if (running != nullptr) running->pause();
}

// The next line of commands: from the terminal with its prompt, or from a file or a pipe.
bool nextline(bool terminal, std::string& line) {
  if (!terminal) return static_cast<bool>(std::getline(std::cin, line));
  char* read = readline("(vorn) ");
  if (read == nullptr) return false;
  line = read;
  if (!line.empty()) add_history(read);
  std::free(read);
  return true;
}

int debug(const DebugArgs& a) {
  const Loaded built = readyprogram(a.file, a.werror);
  if (!built) return built.error();
  toolchain::RunOptions options = a.run;
  options.seed = seedof(a, false);
  toolchain::Debugger d(*built);
  if (const toolchain::Result<void> started = d.start(options); !started) return refused(*built, started.error());
  running = &d;
  std::signal(SIGINT, interrupted);
  DebugConsole console(d, stdout, a.json);
  console.begin();
  const bool terminal = isatty(STDIN_FILENO) != 0;
  std::string line;
  while (nextline(terminal, line) && console.command(line)) {
  }
  std::signal(SIGINT, SIG_DFL);
  running = nullptr;
  if (!written("vorn")) return statusUsage;
  return console.status();
}

}  // namespace

Runner debugcommand(CLI::App& app) {
  auto a = std::make_shared<DebugArgs>();
  CLI::App* cmd = app.add_subcommand(
      "debug", "step a program forward and back, with breakpoints, watches and who wrote what, in a debugger's words");
  runoptions(cmd, *a);
  cmd->add_flag("--werror", a->werror, "treat the checks' warnings as errors");
  cmd->add_flag("--json", a->json, "answer each command with one JSON object per line");
  cmd->footer(
      "\nCommands are read from standard input (type help for the list), so a file of commands\n"
      "replays a session: vorn debug prog.vn < commands\n\n" +
      statushelp("debug") + "\nExamples:\n  vorn debug examples/factorial.vn\n  vorn debug race.vn --schedule random --seed 7 < cmds\n");
  return [a] { return debug(*a); };
}

}  // namespace vorn
