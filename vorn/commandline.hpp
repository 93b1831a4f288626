// vorn's command line, read with CLI11: every command of the list (commands.hpp) with its
// options and its help. Help, the version and the errors of the line are printed here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"

namespace vorn {

// What reading the line gave: the command to carry out, or none and the status to end with.
struct Parsed {
  Runner command;
  int status = 0;
};

class CommandLine {
 public:
  CommandLine();  // every command of the list, declared in turn
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Reads the arguments; the commands' runners stay valid while the command line lives.
  Parsed read(int argc, char** argv);

 private:
  std::unique_ptr<CLI::App> app_;
  std::vector<Runner> runners_;  // in the order of the list, one per subcommand
};

// vorn's own help, as `vorn --help` prints it.
std::string tophelp(CLI::App& app);

// The commands in words, for a message about a command vorn does not have.
std::string commandnames();

// The line that tells where the help is, after an error of the command line.
std::string seehelp();

}  // namespace vorn
