#include "commandline.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string_view>
#include <vector>

#include "statuses.hpp"

namespace vorn {

namespace {

constexpr const char* version = "vorn 1.0";

// The names of the commands, in the order of the list.
#define VORN_COMMAND_NAME(name) #name,
constexpr std::string_view names[] = {VORN_COMMANDS(VORN_COMMAND_NAME)};
#undef VORN_COMMAND_NAME

// Whether the list has a command of that name.
bool known(std::string_view name) {
  for (const std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// What stands wrong before the command, which CLI11 would only call a missing command; ""
// when the first argument may begin a command line.
std::string beforecommand(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first.empty()) return "no command given; ";
  if (first[0] != '-' && !known(first)) return "no command '" + first + "'; ";
  if (first[0] == '-' && first != "-h" && first != "--help" && first != "--version") {
    return "no option '" + first + "' before the command; ";
  }
  return "";
}

}  // namespace

std::string commandnames() {
  std::string text = "the commands are ";
  const std::size_t n = std::size(names);
  for (std::size_t k = 0; k < n; ++k) {
    text += names[k];
    if (k + 2 < n) text += ", ";
    if (k + 2 == n) text += " and ";
  }
  return text;
}

std::string seehelp() { return "Run 'vorn --help' for the commands, 'vorn help COMMAND' for one.\n"; }

std::string tophelp(CLI::App& app) { return app.get_formatter()->make_help(&app, "vorn", CLI::AppFormatMode::Normal); }

CommandLine::CommandLine()
    : app_(std::make_unique<CLI::App>(
          "vorn: the vorn toolchain for people: compile, assemble and run a program in one step,\n"
          "with diagnostics in plain words, checks the compiler does not make, a trace of the\n"
          "machine, a disassembler, and runs under many schedules of the two cores.",
          "vorn")) {
  app_->set_version_flag("--version", version);
  app_->require_subcommand(1);
  app_->footer(std::string("\nExamples:\n  vorn run prog.vn\n  vorn help trace\n\n") + topstatushelp());
#define VORN_DECLARE(name) runners_.push_back(name##command(*app_));
  VORN_COMMANDS(VORN_DECLARE)
#undef VORN_DECLARE
}

CommandLine::~CommandLine() = default;

Parsed CommandLine::read(int argc, char** argv) {
  CLI::App& app = *app_;
  if (const std::string wrong = beforecommand(argc, argv); !wrong.empty()) {
    std::cerr << "vorn: " << wrong << commandnames() << "\n" << seehelp();
    return Parsed{nullptr, statusUsage};
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help asked of a command ("vorn run --help") is that command's.
    const std::vector<CLI::App*> read = app.get_subcommands();
    std::cout << (read.empty() ? tophelp(app) : read.front()->help("vorn"));
    return Parsed{nullptr, statusOk};
  } catch (const CLI::CallForVersion&) {
    std::cout << version << "\n";
    return Parsed{nullptr, statusOk};
  } catch (const CLI::ParseError& e) {
    const std::vector<CLI::App*> read = app.get_subcommands();
    if (read.empty()) {
      std::cerr << "vorn: " << e.what() << "\n" << seehelp();
    } else {
      const std::string name = read.front()->get_name();
      std::cerr << "vorn " << name << ": " << e.what() << "\n"
                << "Run 'vorn help " << name << "' for its options.\n";
    }
    return Parsed{nullptr, statusUsage};
  }
  const std::vector<CLI::App*> subs = app.get_subcommands([](CLI::App*) { return true; });
  for (std::size_t k = 0; k < subs.size(); ++k) {
    if (subs[k]->parsed()) return Parsed{runners_[k], statusOk};
  }
  return Parsed{nullptr, statusUsage};
}

}  // namespace vorn
