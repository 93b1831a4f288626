// vorn kind FILE: what kind of program a file is, as every command tells it by its name.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "build/program.hpp"
#include "commands.hpp"
#include "diagnose/diagnostics.hpp"
#include "statuses.hpp"

namespace vorn {

Runner kindcommand(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand("kind", "tell a program file's kind by its name: source, assembly text or object file");
  cmd->add_option("FILE", *file, "a file name")->required();
  cmd->footer("\nExample:\n  vorn kind prog.vn\n");
  return [file] {
    const std::optional<toolchain::Kind> kind = toolchain::kindof(*file);
    if (!kind) {
      std::cerr << "vorn: " << toolchain::shown(*file) << ": no kind: the name ends in none of .vn, .s and .obj\n";
      return int{statusUsage};
    }
    const char* names[] = {"source", "assembly text", "object file"};
    std::cout << toolchain::shown(*file) << ": " << names[static_cast<int>(*kind)] << "\n";
    return int{statusOk};
  };
}

}  // namespace vorn
