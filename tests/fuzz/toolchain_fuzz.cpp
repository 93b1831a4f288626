// The toolchain library on arbitrary text: a source, an assembly text or an object file
// (told by the first byte) built through its stages, checked, and run under a random
// schedule with a small limit; every diagnostic it gives, of the build, the checks, the load
// or the run, rendered as vorn prints it. What reaches a terminal holds no control byte but
// line ends and tabs, and a second build of the same text gives the same diagnostics.
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnose/checks.hpp"
#include "diagnose/diagnostics.hpp"
#include "debug/engine.hpp"
#include "fuzzinput.hpp"
#include "build/program.hpp"
#include "run/session.hpp"

namespace {

// Everything vorn would print of the program on standard error.
std::string diagnose(const toolchain::Program& p, std::uint64_t seed) {
  std::string text;
  for (const toolchain::Diagnostic& d : toolchain::check(p)) text += toolchain::render(d);
  if (p.failed != toolchain::Stage::none) return text + toolchain::render(toolchain::builddiagnostic(p));
  toolchain::Session s(nullsink(), nullsink());
  if (const toolchain::Result<void> loaded = s.load(p.object); !loaded) {
    return text + toolchain::render(toolchain::loaddiagnostic(p, loaded.error()));
  }
  toolchain::RunOptions options;
  options.limit = 2000;
  options.schedule = toolchain::Schedule::random;
  options.seed = seed;
  s.start(options);
  s.finish();
  if (s.fault()) text += toolchain::render(toolchain::faultdiagnostic(p, s));
  return text;
}

// Whether two sessions stand in the same state: both cores, memory, what was printed.
bool same(const toolchain::Session& a, const toolchain::Session& b) {
  for (int c = 0; c < 2; ++c) {
    const toolchain::CoreState x = a.cpu(c), y = b.cpu(c);
    if (x.pc != y.pc || x.reg != y.reg || x.icount != y.icount || x.active != y.active) return false;
  }
  const auto ma = a.memory(), mb = b.memory();
  return std::equal(ma.begin(), ma.end(), mb.begin()) && a.printed().transcript == b.printed().transcript &&
         a.steps() == b.steps() && a.peek() == b.peek();
}

// The debugger engine run forward, then back to a step the input chooses: the state there is
// the state of a run that went straight to it.
void goback(const toolchain::Program& p, std::uint64_t seed) {
  if (p.failed != toolchain::Stage::none) return;
  const toolchain::RunOptions options{300, toolchain::Schedule::random, seed};
  toolchain::Debugger d(p, SIZE_MAX, 16);
  if (!d.start(options)) return;
  d.run(600);
  const long end = d.session().steps();
  const long target = static_cast<long>(seed % static_cast<std::uint64_t>(end + 1));
  d.gotostep(target);
  toolchain::Session straight;
  if (!straight.load(p.object)) std::abort();
  straight.start(options);
  while (straight.steps() < target && straight.step()) {
  }
  if (!same(d.session(), straight)) std::abort();
  if (target > 0) {
    d.stepback();
    d.stepinstruction();
    if (!same(d.session(), straight)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"prog.vn", "prog.s", "prog.obj"};
  const char* name = names[data[0] % 3];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string first = diagnose(toolchain::build(name, *toolchain::kindof(name), text), size);
  for (const char c : first) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 32 && c != '\n' && c != '\t') || b == 127) std::abort();  // a raw control byte for the terminal
  }
  if (diagnose(toolchain::build(name, *toolchain::kindof(name), text), size) != first) std::abort();
  goback(toolchain::build(name, *toolchain::kindof(name), text), size * 2654435761u);
  return 0;
}
