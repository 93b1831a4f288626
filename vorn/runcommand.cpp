// vorn run FILE: the checks, the stages the file needs, and the run, in one process. What
// the program prints through traps 1 to 3 goes to standard output and nothing else; how each
// core's run ended, the checks' findings and every diagnostic go to standard error.
#include <cstdio>
#include <iostream>

#include "commands.hpp"
#include "dumps.hpp"
#include "programfile.hpp"
#include "run/session.hpp"

namespace vorn {

namespace {

// The name of the object file vornax would write for the file (the file itself for one).
std::string objectfor(const toolchain::Program& p) {
  switch (p.kind) {
    case toolchain::Kind::source: return toolchain::objectname(toolchain::assemblyname(p.path));
    case toolchain::Kind::assembly: return toolchain::objectname(p.path);
    case toolchain::Kind::object: break;
  }
  return p.path;
}

// --raw: exactly what the last stage that ran printed, on standard output alone.
int raw(const RunArgs& a, const toolchain::Program& p) {
  if (p.failed == toolchain::Stage::compile) {
    std::fwrite(p.compiled.text.data(), 1, p.compiled.text.size(), stdout);
    return statusCompile;
  }
  if (p.failed == toolchain::Stage::assemble) {
    std::fwrite(p.assembled.messages.data(), 1, p.assembled.messages.size(), stdout);
    return statusAssemble;
  }
  std::printf("load %s\n", objectfor(p).c_str());
  toolchain::Session s(stdout, stdout, 0);
  if (!s.load(p.object)) return statusUsage;
  toolchain::RunOptions options = a.run;
  options.seed = seedof(a, true);
  s.start(options);
  s.finish();
  return s.status();
}

// One line for each core that ran: how its part in the run ended.
void corelines(const toolchain::Session& s) {
  const int limit = s.options().limit;
  for (int n = 0; n < 2; ++n) {
    const toolchain::CoreReport r = s.core(n);
    if (r.end == toolchain::CoreEnd::none) continue;  // a core that never ran has nothing to tell
    const std::string count = std::to_string(r.count) + (r.count == 1 ? " instruction" : " instructions");
    std::cerr << "vorn: core " << n;
    switch (r.end) {
      case toolchain::CoreEnd::none: break;
      case toolchain::CoreEnd::stopped: std::cerr << " stopped after " << count << "\n"; break;
      case toolchain::CoreEnd::limit:
        std::cerr << " reached the instruction limit: " << count << ", more than " << limit
                  << " (raise the limit with --limit N)\n";
        break;
      case toolchain::CoreEnd::fault: std::cerr << " stopped at a run-time error after " << count << "\n"; break;
      case toolchain::CoreEnd::running:
        std::cerr << " was still running when core " << 1 - n << " ended the run, after " << count << "\n";
        break;
    }
  }
}

}  // namespace

int runcommand(const RunArgs& a) {
  const std::optional<toolchain::Program> built = loadprogram(a.file);
  if (!built) return statusUsage;
  const toolchain::Program& p = *built;
  if (a.keep && !keepfiles(p)) return statusUsage;
  if (a.raw) return raw(a, p);

  if (const int status = prepare(p, a.werror); status != statusOk) return status;
  toolchain::Session s(stdout, nullptr, 0);
  if (const toolchain::Result<void> loaded = s.load(p.object); !loaded) return refused(p, loaded.error());
  toolchain::RunOptions options = a.run;
  options.seed = seedof(a, false);
  s.start(options);
  s.finish();
  if (std::fflush(stdout) != 0) {
    std::cerr << "vorn: the program's output could not be written\n";
    return statusUsage;
  }
  corelines(s);
  if (s.fault()) report(toolchain::faultdiagnostic(p, s));
  printdumps(a, p, s, stderr);
  return s.status();
}

}  // namespace vorn
