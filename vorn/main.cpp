// vorn: the toolchain for people. Reads its command line, then carries out the one command
// it names; each command's steps stand in the file named for it.
#include <csignal>

#include "commandline.hpp"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which the commands report, instead of ending the
  // process without a word. A closed pipe ends vorn quietly, as it ends the three programs,
  // also when vorn was started with the signal ignored.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_DFL);
  vorn::CommandLine line;
  const vorn::Parsed parsed = line.read(argc, argv);
  return parsed.command ? parsed.command() : parsed.status;
}
