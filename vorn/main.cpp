// vorn: the toolchain for people. Reads its command line, then carries out the one command
// it names; each command's steps stand in the file named for it.
#include <csignal>

#include "commandline.hpp"
#include "commands.hpp"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which the commands report, instead of ending the
  // process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  const vorn::Parsed parsed = vorn::parsecommandline(argc, argv);
  if (!parsed.command) return parsed.status;
  const vorn::Command& c = *parsed.command;
  switch (c.which) {
    case vorn::Command::run: return vorn::runcommand(c.runargs);
    case vorn::Command::check: return vorn::checkcommand(c.checkargs);
    case vorn::Command::trace: return vorn::tracecommand(c.runargs);
    case vorn::Command::dis: return vorn::discommand(c.disargs);
    case vorn::Command::race: return vorn::racecommand(c.runargs);
    case vorn::Command::grade: return vorn::gradecommand(c.gradeargs);
    case vorn::Command::similar: return vorn::similarcommand(c.similarargs);
    case vorn::Command::none: break;
  }
  return vorn::statusUsage;
}
