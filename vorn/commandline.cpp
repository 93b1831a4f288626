#include "commandline.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "isa.hpp"

namespace vorn {

namespace {

constexpr const char* version = "vorn 1.0";

constexpr const char* statuses =
    "Exit status:\n"
    "  0  every core that ran stopped (check: no errors; dis: the file was shown; race: every seed ran)\n"
    "  1  a compile error, an error of the checks, or a warning under --werror\n"
    "  2  an assembly error\n"
    "  3  a run-time error\n"
    "  4  the instruction limit was reached\n"
    "  5  a bad command line, or a file that is missing, unreadable or refused\n"
    "grade: 0 all points kept, 1 a point lost, 5 a bad command line or test file;\n"
    "grade --check: 0, or 1 when a test is reported.\n";

// "FROM-TO": two decimal addresses.
std::optional<std::pair<int, int>> addressrange(const std::string& text) {
  const std::size_t dash = text.find('-', 1);
  if (dash == std::string::npos) return std::nullopt;
  try {
    std::size_t used = 0;
    const int from = std::stoi(text.substr(0, dash), &used);
    if (used != dash) return std::nullopt;
    const int to = std::stoi(text.substr(dash + 1), &used);
    if (used != text.size() - dash - 1 || to < from) return std::nullopt;
    return std::make_pair(from, to);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// "FIRST-LAST": two unsigned 64-bit numbers, FIRST not above LAST.
std::optional<std::pair<std::uint64_t, std::uint64_t>> seedrange(const std::string& text) {
  const std::size_t dash = text.find('-');
  const auto number = [](const std::string& digits) -> std::optional<std::uint64_t> {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    try {
      return std::stoull(digits);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  if (dash == std::string::npos) return std::nullopt;
  const auto first = number(text.substr(0, dash));
  const auto last = number(text.substr(dash + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  return std::make_pair(*first, *last);
}

// The program and the limit: what every command that runs a program takes.
void programoptions(CLI::App* cmd, RunArgs& a) {
  cmd->add_option("FILE", a.file, "the program: a source (.vn), assembly text (.s) or object file (.obj)")->required();
  cmd->add_option("--limit", a.run.limit, "instructions each core may execute (default 10000)")
      ->check(CLI::Range(0, 1 << 30));
}

// The options of the commands that run a program once: the program, the limit, the schedule.
void runoptions(CLI::App* cmd, RunArgs& a, std::string& schedule) {
  programoptions(cmd, a);
  cmd->add_option("--schedule", schedule,
                  "how the two cores take turns: alternate (vornsim's order, the default) or random")
      ->check(CLI::IsMember({"alternate", "random"}));
  cmd->add_option("--seed", a.run.seed, "the random schedule's seed (default: from the clock)");
}

struct Apps {
  CLI::App app{
      "vorn: the vorn toolchain for people: compile, assemble and run a program in one step,\n"
      "with diagnostics in plain words, checks the compiler does not make, a trace of the\n"
      "machine, a disassembler, and runs under many schedules of the two cores.",
      "vorn"};
  CLI::App* run = nullptr;
  CLI::App* check = nullptr;
  CLI::App* trace = nullptr;
  CLI::App* dis = nullptr;
  CLI::App* race = nullptr;
  CLI::App* grade = nullptr;
  CLI::App* similar = nullptr;
  CLI::App* help = nullptr;
};

}  // namespace

Parsed parsecommandline(int argc, char** argv) {
  Apps apps;
  CLI::App& app = apps.app;
  Command c;
  std::string schedule = "alternate";
  std::string dumpmem;
  std::string seeds;
  std::string helpfor;
  app.set_version_flag("--version", version);
  app.require_subcommand(1);
  app.footer(std::string("\nExamples:\n  vorn run prog.vn\n  vorn help trace\n\n") + statuses);

  apps.run = app.add_subcommand("run", "compile, assemble and run a program; what it prints goes to standard output");
  runoptions(apps.run, c.runargs, schedule);
  apps.run->add_flag("--keep", c.runargs.keep, "also write the .s, .obj and listing that the stages made");
  apps.run->add_flag("--raw", c.runargs.raw,
                     "print exactly what the last stage that ran printed, as the three programs print it, and "
                     "nothing on standard error; no checks");
  apps.run->add_flag("--werror", c.runargs.werror, "treat the checks' warnings as errors");
  apps.run->add_flag("--dump-regs", c.runargs.dumpregs, "after the run, both cores' registers by name");
  apps.run->add_option("--dump-mem", dumpmem, "after the run, the memory words FROM to TO (decimal addresses)");
  apps.run->add_flag("--dump-globals", c.runargs.dumpglobals, "after the run, a compiled program's globals by name");
  apps.run->footer(
      "\nHow the run ended goes to standard error: a line for each core that ran.\n\n"
      "Examples:\n  vorn run examples/factorial.vn\n  vorn run prog.vn --limit 50000 --dump-regs\n");

  apps.check = app.add_subcommand("check",
                                  "the checks alone: names the assembler keeps, parameter counts, "
                                  "unused locals, && mixed with ||, chained comparisons, a byte-order mark");
  apps.check->add_option("FILE", c.checkargs.file, "a source (.vn)")->required();
  apps.check->add_flag("--werror", c.checkargs.werror, "treat warnings as errors");
  apps.check->footer(
      "\nExit status 0 when there are no errors (warnings only), 1 otherwise.\n\n"
      "Example:\n  vorn check prog.vn\n");

  apps.trace = app.add_subcommand("trace", "run a program and show every instruction it executes");
  runoptions(apps.trace, c.runargs, schedule);
  apps.trace->add_option("--core", c.runargs.core, "only the steps of this core (0 or 1)")->check(CLI::Range(0, 1));
  apps.trace->add_option("--from", c.runargs.from, "only steps from this one on (the first step is 1)");
  apps.trace->add_option("--to", c.runargs.to, "only steps up to this one");
  apps.trace->add_option("--at", c.runargs.at, "only the instructions at this address");
  apps.trace->add_option("--function", c.runargs.function, "only the instructions of this function (or label)");
  apps.trace->add_flag("--json", c.runargs.json, "one JSON object per line instead of columns");
  apps.trace->footer(
      "\nExit status as for run.\n\nExamples:\n  vorn trace prog.vn --function main\n"
      "  vorn trace racy.vn --schedule random --seed 17 --json\n");

  apps.dis = app.add_subcommand("dis", "show an object file as assembly text that vornax assembles back into it");
  apps.dis
      ->add_option("FILE", c.disargs.file,
                   "an object file (.obj), or a source (.vn) or assembly text (.s) to build and show")
      ->required();
  apps.dis->footer(
      "\nExit status 0; 1 or 2 when a source or assembly text does not build; 5 for a file vornsim refuses.\n\n"
      "Example:\n  vorn dis prog.obj > again.s\n");

  apps.race = app.add_subcommand("race", "run a program under many random schedules and show each distinct result");
  programoptions(apps.race, c.runargs);
  apps.race->add_option("--seeds", seeds, "the seeds to try, FIRST-LAST (default 1-1000)");
  apps.race->add_option("--jobs", c.runargs.jobs, "worker processes (default: one per processor)")
      ->check(CLI::Range(1, 1024));
  apps.race->footer(
      "\nReplay a result with: vorn trace FILE --schedule random --seed S\n\n"
      "Exit status 0 once every seed ran, whatever the runs gave; 1 or 2 when the program does not build;\n"
      "5 for a bad command line, a file that is missing or refused, or a worker that failed.\n\n"
      "Example:\n  vorn race examples/race.vn --seeds 1-1000\n");

  apps.grade = gradeoptions(app, c.gradeargs);
  apps.similar = similaroptions(app, c.similarargs);

  apps.help = app.add_subcommand("help", "show the help of vorn or of one command");
  apps.help->add_option("COMMAND", helpfor, "a command");
  apps.help->footer("\nExample:\n  vorn help run\n");

  const std::vector<CLI::App*> commands = {apps.run,  apps.check, apps.trace,   apps.dis,
                                           apps.race, apps.grade, apps.similar, apps.help};
  // vorn's own help, whatever command was read: CLI11's help() passes on to the command.
  const auto tophelp = [&app] { return app.get_formatter()->make_help(&app, "vorn", CLI::AppFormatMode::Normal); };
  const auto known = [&commands](const std::string& name) {
    return std::any_of(commands.begin(), commands.end(),
                       [&name](const CLI::App* sub) { return sub->get_name() == name; });
  };
  constexpr const char* commandlist = "the commands are run, check, trace, dis, race, grade, similar and help";
  // What comes before the command is read here: CLI11 would only say that a command is missing.
  const std::string first = argc > 1 ? argv[1] : "";
  std::string wrong;
  if (first.empty()) {
    wrong = "no command given; ";
  } else if (first[0] != '-' && !known(first)) {
    wrong = "no command '" + first + "'; ";
  } else if (first[0] == '-' && first != "-h" && first != "--help" && first != "--version") {
    wrong = "no option '" + first + "' before the command; ";
  }
  if (!wrong.empty()) {
    std::cerr << "vorn: " << wrong << commandlist << "\n"
              << "Run 'vorn --help' for the commands, 'vorn help COMMAND' for one.\n";
    return Parsed{std::nullopt, statusUsage};
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help asked of a command ("vorn run --help") is that command's.
    const std::vector<CLI::App*> read = app.get_subcommands();
    std::cout << (read.empty() ? tophelp() : read.front()->help("vorn"));
    return Parsed{std::nullopt, statusOk};
  } catch (const CLI::CallForVersion&) {
    std::cout << version << "\n";
    return Parsed{std::nullopt, statusOk};
  } catch (const CLI::ParseError& e) {
    const std::vector<CLI::App*> read = app.get_subcommands();
    std::cerr << (read.empty() ? std::string("vorn: ") : "vorn " + read.front()->get_name() + ": ") << e.what() << "\n";
    if (read.empty()) {
      std::cerr << "Run 'vorn --help' for the commands, 'vorn help COMMAND' for one.\n";
    } else {
      std::cerr << "Run 'vorn help " << read.front()->get_name() << "' for its options.\n";
    }
    return Parsed{std::nullopt, statusUsage};
  }

  if (apps.help->parsed()) {
    if (helpfor.empty()) {
      std::cout << tophelp();
      return Parsed{std::nullopt, statusOk};
    }
    for (CLI::App* sub : commands) {
      if (sub->get_name() == helpfor) {
        std::cout << sub->help("vorn");
        return Parsed{std::nullopt, statusOk};
      }
    }
    std::cerr << "vorn: no command '" << helpfor << "'; " << commandlist << "\n";
    return Parsed{std::nullopt, statusUsage};
  }

  c.runargs.run.schedule = *toolchain::schedulenamed(schedule);
  if (apps.run->parsed()) {
    c.which = Command::run;
    c.runargs.seeded = apps.run->count("--seed") > 0;
    if (!dumpmem.empty()) {
      c.runargs.dumpmem = addressrange(dumpmem);
      if (!c.runargs.dumpmem || c.runargs.dumpmem->first < 0 || c.runargs.dumpmem->second >= isa::memSize) {
        std::cerr << "vorn: --dump-mem takes FROM-TO, two decimal addresses from 0 to 19999 with FROM not above TO\n";
        return Parsed{std::nullopt, statusUsage};
      }
    }
  } else if (apps.check->parsed()) {
    c.which = Command::check;
  } else if (apps.trace->parsed()) {
    c.which = Command::trace;
    c.runargs.seeded = apps.trace->count("--seed") > 0;
  } else if (apps.dis->parsed()) {
    c.which = Command::dis;
  } else if (apps.grade->parsed()) {
    c.which = Command::grade;
  } else if (apps.similar->parsed()) {
    c.which = Command::similar;
  } else if (apps.race->parsed()) {
    c.which = Command::race;
    c.runargs.run.schedule = toolchain::Schedule::random;
    if (!seeds.empty()) {
      const auto range = seedrange(seeds);
      if (!range) {
        std::cerr << "vorn: --seeds takes FIRST-LAST, two numbers from 0 to 18446744073709551615 with FIRST not "
                     "above LAST\n";
        return Parsed{std::nullopt, statusUsage};
      }
      c.runargs.firstseed = range->first;
      c.runargs.lastseed = range->second;
    }
  }
  return Parsed{c, statusOk};
}

}  // namespace vorn
