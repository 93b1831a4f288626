// vorn run FILE: the checks, the stages the file needs, and the run, in one process. What
// the program prints through traps 1 to 3 goes to standard output and nothing else; how each
// core's run ended, the checks' findings and every diagnostic go to standard error.
#include <CLI/CLI.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "build/codeindex.hpp"
#include "commands.hpp"
#include "dumps.hpp"
#include "isa.hpp"
#include "programfile.hpp"
#include "programoptions.hpp"
#include "run/session.hpp"
#include "run/watch.hpp"
#include "statuses.hpp"
#include "text/numbers.hpp"

namespace vorn {

namespace {

struct RunArgs : ProgramArgs {
  bool keep = false;
  bool raw = false;
  std::optional<std::string> dumpmem;  // --dump-mem as given
  Dumps dumps;
};

// The name of the object file vornax would write for the file (the file itself for one).
std::string objectfor(const toolchain::Program& p) {
  switch (p.kind) {
    case toolchain::Kind::source: return toolchain::objectname(toolchain::assemblyname(p.path));
    case toolchain::Kind::assembly: return toolchain::objectname(p.path);
    case toolchain::Kind::object: break;
  }
  return p.path;
}

// What the last stage that ran printed, on standard output alone; the status it gives.
Status laststage(const RunArgs& a, const toolchain::Program& p) {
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
  return toolchain::exitstatus(s.status(), toolchain::Ender::run);
}

// --raw: the last stage's output, which must reach standard output whole.
int raw(const RunArgs& a, const toolchain::Program& p) {
  const Status status = laststage(a, p);
  return written("vorn") ? status : statusUsage;
}

// The report begins on a line of its own when the program's output, which did not end with a
// line end, went to the terminal the report goes to.
void ownline(const toolchain::Session& s) {
  const int last = s.printed().last;
  if (last < 0 || last == '\n' || isatty(STDOUT_FILENO) == 0 || isatty(STDERR_FILENO) == 0) return;
  struct stat out {};
  struct stat err {};
  if (fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev) {
    std::cerr << "\n";
  }
}

// One line for each core that ran: how its part in the run ended.
void corelines(const toolchain::Session& s) {
  for (int n = 0; n < isa::coreCount; ++n) {
    if (s.core(n).end == toolchain::coreNone) continue;  // a core that never ran has nothing to tell
    std::cerr << "vorn: core " << n << " " << toolchain::told(s, n, toolchain::Surface::run) << "\n";
  }
}

// The run: the checks, the stages, the run itself, its report and the dumps.
int run(const RunArgs& a) {
  const Loaded built = loadprogram(a.file);
  if (!built) return built.error();
  const toolchain::Program& p = *built;
  if (a.keep && !keepfiles(p)) return statusUsage;
  if (a.raw) return raw(a, p);

  if (const int status = prepare(p, a.werror); status != statusOk) return status;
  toolchain::Session s(stdout, nullptr, 0);
  if (const toolchain::Result<void> loaded = s.load(p.object); !loaded) return refused(p, loaded.error());
  toolchain::RunOptions options = a.run;
  options.seed = seedof(a, false);
  s.start(options);
  const toolchain::CodeIndex index(p);
  std::optional<toolchain::RunWatch> watch;
  if (!a.nowatch) watch.emplace(p, index);
  toolchain::finishwatched(s, watch ? &*watch : nullptr, a.werror);
  if (!written("vorn")) return statusUsage;
  ownline(s);
  corelines(s);
  // The watch's findings, after the run; the first is the run-time error under --werror.
  const toolchain::Fault* fault = s.fault();
  const bool stopped = fault != nullptr && fault->watched;
  if (watch) {
    for (const toolchain::WatchFinding& f : watch->findings()) {
      report(watch->diagnostic(f, stopped ? toolchain::Severity::runtime : toolchain::Severity::warning));
    }
  }
  if (fault != nullptr && !stopped) report(toolchain::faultdiagnostic(p, s));
  printdumps(a.dumps, p, s, stderr);
  return toolchain::exitstatus(s.status(), toolchain::Ender::run);
}

}  // namespace

Runner runcommand(CLI::App& app) {
  auto a = std::make_shared<RunArgs>();
  CLI::App* cmd =
      app.add_subcommand("run", "compile, assemble and run a program; what it prints goes to standard output");
  runoptions(cmd, *a);
  cmd->add_flag("--keep", a->keep, "also write the .s, .obj and listing that the stages made");
  cmd->add_flag("--raw", a->raw,
                "print exactly what the last stage that ran printed, as the three programs print it, and "
                "nothing on standard error; no checks");
  cmd->add_flag("--werror", a->werror,
                "treat the checks' warnings as errors, and the watch's first finding as a run-time error at its "
                "instruction");
  watchoption(cmd, *a);
  cmd->add_flag("--dump-regs", a->dumps.regs, "after the run, both cores' registers by name");
  cmd->add_option("--dump-mem", a->dumpmem, "after the run, the memory words FROM to TO (decimal addresses)");
  cmd->add_flag("--dump-globals", a->dumps.globals, "after the run, a compiled program's globals by name");
  cmd->footer("\nHow the run ended goes to standard error: a line for each core that ran.\n\n" + statushelp("run") +
              "\nExamples:\n  vorn run examples/factorial.vn\n  vorn run prog.vn --limit 50000 --dump-regs\n");
  return [a] {
    if (a->dumpmem) {
      const auto range = toolchain::parserange(*a->dumpmem, isa::memSize - 1);
      if (!range) {
        std::cerr << "vorn: --dump-mem takes FROM-TO, two decimal addresses from 0 to 19999 with FROM not above TO: "
                  << range.error() << "\n";
        return int{statusUsage};
      }
      a->dumps.mem = std::make_pair(static_cast<int>(range->first), static_cast<int>(range->second));
    }
    return run(*a);
  };
}

}  // namespace vorn
