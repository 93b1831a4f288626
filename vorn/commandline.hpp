// vorn's command line: its subcommands, their options and their help, read with CLI11.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gradeargs.hpp"
#include "similarargs.hpp"
#include "run/session.hpp"

namespace vorn {

// Exit statuses, the same for every subcommand that reaches them.
enum Status : int {
  statusOk = 0,
  statusCompile = 1,  // a compile error, an error of the checks, a warning under --werror
  statusAssemble = 2,
  statusRuntime = 3,
  statusLimit = 4,
  statusUsage = 5,  // a bad command line, a file that is missing, unreadable or refused
};

// The options of the commands that run a program (run, trace, race).
struct RunArgs {
  std::string file;
  toolchain::RunOptions run;
  bool seeded = false;  // --seed was given
  bool werror = false;
  // run
  bool keep = false;
  bool raw = false;
  bool dumpregs = false;
  std::optional<std::pair<int, int>> dumpmem;
  bool dumpglobals = false;
  // trace
  std::optional<int> core;
  std::optional<long> from, to;
  std::optional<int> at;
  std::optional<std::string> function;
  bool json = false;
  // race
  std::uint64_t firstseed = 1, lastseed = 1000;
  int jobs = 0;  // 0: one worker per processor
};

struct CheckArgs {
  std::string file;
  bool werror = false;
};

struct DisArgs {
  std::string file;
};

struct Command {
  enum Which { none, run, check, trace, dis, race, grade, similar } which = none;
  RunArgs runargs;
  CheckArgs checkargs;
  DisArgs disargs;
  GradeArgs gradeargs;
  SimilarArgs similarargs;
};

// Reads the command line. Help, the version and errors are printed here; the result is
// then the status to end with. Otherwise the command to carry out.
struct Parsed {
  std::optional<Command> command;
  int status = statusOk;
};
Parsed parsecommandline(int argc, char** argv);

}  // namespace vorn
