// vorn check FILE: the checks alone, and the compiler's own message if the source does not
// compile. Status 0 with no errors (warnings only), 1 with an error or, under --werror, a
// warning.
#include "diagnose/checks.hpp"
#include "commands.hpp"
#include "programfile.hpp"

namespace vorn {

int checkcommand(const CheckArgs& a) {
  const std::optional<toolchain::Program> built = loadprogram(a.file);
  if (!built) return statusUsage;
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

}  // namespace vorn
