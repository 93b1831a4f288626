// vorn check FILE: the checks alone, and the compiler's own message if the source does not
// compile. Status 0 with no errors (warnings only), 1 with an error or, under --werror, a
// warning.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "commands.hpp"
#include "diagnose/checks.hpp"
#include "programfile.hpp"
#include "statuses.hpp"

namespace vorn {

namespace {

struct CheckArgs {
  std::string file;
  bool werror = false;
};

// The checks of the file, and compile's message when it does not compile.
int check(const CheckArgs& a) {
  const Loaded built = loadprogram(a.file);
  if (!built) return built.error();
  const toolchain::Program& p = *built;
  const std::vector<toolchain::Diagnostic> found = toolchain::check(p);
  report(found);
  if (p.failed == toolchain::Stage::compile) {
    report(toolchain::builddiagnostic(p));
    return statusCompile;
  }
  const toolchain::Counts counts = toolchain::count(found);
  return counts.errors > 0 || (a.werror && counts.warnings > 0) ? statusCompile : statusOk;
}

// "the checks alone: " and their names.
std::string summary() {
  std::string text = "the checks alone: ";
  for (const toolchain::CheckRow& c : toolchain::checktable()) {
    if (&c != toolchain::checktable().data()) text += ", ";
    text += c.name;
  }
  return text;
}

// Each check and what it finds, a line each under the heading.
std::string checklist() {
  std::size_t wide = 0;
  for (const toolchain::CheckRow& c : toolchain::checktable()) wide = std::max(wide, c.name.size());
  std::string text = "The checks:\n";
  for (const toolchain::CheckRow& c : toolchain::checktable()) {
    text += "  " + std::string(c.name) + std::string(wide - c.name.size() + 2, ' ') + std::string(c.description) + "\n";
  }
  return text;
}

}  // namespace

Runner checkcommand(CLI::App& app) {
  auto a = std::make_shared<CheckArgs>();
  CLI::App* cmd = app.add_subcommand("check", summary());
  cmd->add_option("FILE", a->file, "a source (.vn)")->required();
  cmd->add_flag("--werror", a->werror, "treat warnings as errors");
  cmd->footer("\n" + checklist() + "\n" + statushelp("check") + "\nExample:\n  vorn check prog.vn\n");
  return [a] { return check(*a); };
}

}  // namespace vorn
