// vorn dis: a program's object file as assembly text that vornax assembles back into it. An
// object file is shown as it is; a source or an assembly text is built first and its object
// file shown, so that one sees the words the machine runs.
#include <cstdio>

#include "commands.hpp"
#include "build/disassemble.hpp"
#include "programfile.hpp"

namespace vorn {

int discommand(const DisArgs& a) {
  int status = statusOk;
  const std::optional<toolchain::Program> ready = readyprogram(a.file, false, status);
  if (!ready) return status;
  const toolchain::Program& p = *ready;
  const toolchain::Disassembly d = toolchain::disassemble(p.object);
  if (!d.error.empty()) {
    return refused(p, d.error);
  }
  std::fputs(d.text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "vorn dis: cannot write standard output\n");
    return statusUsage;
  }
  return statusOk;
}

}  // namespace vorn
