// vorn help [COMMAND]: vorn's own help, or the help of one command as `vorn COMMAND --help`
// prints it.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "commandline.hpp"
#include "statuses.hpp"

namespace vorn {

Runner helpcommand(CLI::App& app) {
  auto name = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand("help", "show the help of vorn or of one command");
  cmd->add_option("COMMAND", *name, "a command");
  cmd->footer("\nExample:\n  vorn help run\n");
  return [&app, name] {
    if (name->empty()) {
      std::cout << tophelp(app);
      return statusOk;
    }
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
      if (sub->get_name() == *name) {
        std::cout << sub->help("vorn");
        return statusOk;
      }
    }
    std::cerr << "vorn: no command '" << *name << "'; " << commandnames() << "\n";
    return statusUsage;
  };
}

}  // namespace vorn
