// vorn dis: a program's object file as assembly text that vornax assembles back into it. An
// object file is shown as it is; a source or an assembly text is built first and its object
// file shown, so that one sees the words the machine runs.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "build/disassemble.hpp"
#include "commands.hpp"
#include "programfile.hpp"
#include "statuses.hpp"

namespace vorn {

namespace {

// The object file of the program, as assembly text on standard output.
int dis(const std::string& file) {
  const Loaded ready = readyprogram(file, false);
  if (!ready) return ready.error();
  const toolchain::Program& p = *ready;
  const toolchain::Disassembly d = toolchain::disassemble(p.object);
  if (!d.error.empty()) {
    return refused(p, d.error);
  }
  std::fputs(d.text.c_str(), stdout);
  return written("vorn dis") ? statusOk : statusUsage;
}

}  // namespace

Runner discommand(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand("dis", "show an object file as assembly text that vornax assembles back into it");
  cmd->add_option("FILE", *file, "an object file (.obj), or a source (.vn) or assembly text (.s) to build and show")
      ->required();
  cmd->footer("\n" + statushelp("dis") + "\nExample:\n  vorn dis prog.obj > again.s\n");
  return [file] { return dis(*file); };
}

}  // namespace vorn
