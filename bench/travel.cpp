// vorntravel: the debugger engine's going back, measured. A run of ten million steps (both
// cores: one fills an array over and over, the other counts), kept with a snapshot every K
// steps for several K; for each, the time to run it forward with the history kept, the bytes
// the history keeps, and the time of a step back near the start, in the middle and near the
// end (the median of several). Prints a Markdown table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "build/program.hpp"
#include "debug/engine.hpp"

namespace {

// Core 0 writes a[0..499] round after round; core 1, started on `counter`, counts. Each core
// runs until the limit ends the run after ten million steps in all.
const char* const source =
    "asm()\n"
    "a[500], n\n"
    "counter()\n"
    "  while (1)\n"
    "    n = n + 1\n"
    "boot()\n"
    "  asm(\":core1\")\n"
    "  asm(\"mov fp #10800\")\n"
    "  asm(\"mov sp #10400\")\n"
    "  asm(\"jal rads counter\")\n"
    "main()\n"
    "  start = 0\n"
    "  asm(\"mov r1 #core1\")\n"
    "  p = 20\n"
    "  *p = start\n"
    "  syscall(15, 0)\n"
    "  while (1)\n"
    "    i = 0\n"
    "    while (i < 500)\n"
    "      a[i] = a[i] + i\n"
    "      i = i + 1\n";

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The median time of stepping back from step n, going to n first each time.
double stepback(toolchain::Debugger& d, long n) {
  std::vector<double> times;
  for (int k = 0; k < 7; ++k) {
    d.gotostep(n);
    const auto t0 = std::chrono::steady_clock::now();
    d.stepback();
    times.push_back(ms(std::chrono::steady_clock::now() - t0));
    if (d.session().steps() != n - 1) std::fprintf(stderr, "vorntravel: step back from %ld went wrong\n", n);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long steps = 10000000;
  if (argc > 1) steps = std::max(1000L, std::atol(argv[1]));
  toolchain::Program p = toolchain::build("travel.vn", toolchain::Kind::source, source);
  if (p.failed != toolchain::Stage::none) {
    std::fprintf(stderr, "vorntravel: the program does not build:\n%s%s", p.compiled.text.c_str(),
                 p.assembled.messages.c_str());
    return 1;
  }
  // What one snapshot of the session costs: taken alone, and against the one before.
  {
    toolchain::Session s;
    if (!s.load(p.object)) return 1;
    s.start(toolchain::RunOptions{static_cast<int>(steps / 2), toolchain::Schedule::alternate, 0});
    for (int k = 0; k < 100000; ++k) s.step();
    const int rounds = 2000;
    toolchain::Snapshot base = s.save();
    auto t0 = std::chrono::steady_clock::now();
    std::size_t alone = 0;
    for (int k = 0; k < rounds; ++k) alone = s.save().bytes();
    const double savealone = ms(std::chrono::steady_clock::now() - t0) * 1000 / rounds;
    for (int k = 0; k < 4096; ++k) s.step();
    t0 = std::chrono::steady_clock::now();
    std::size_t against = 0;
    for (int k = 0; k < rounds; ++k) against = s.save(&base).bytes();
    const double saveagainst = ms(std::chrono::steady_clock::now() - t0) * 1000 / rounds;
    t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds; ++k) s.restore(base);
    const double restore = ms(std::chrono::steady_clock::now() - t0) * 1000 / rounds;
    std::printf("A snapshot of the session: %zu bytes alone, saved in %.2f us; %zu bytes against one 4096 steps "
                "before, saved in %.2f us; restored in %.2f us.\n\n",
                alone, savealone, against, saveagainst, restore);
  }
  std::printf("| K | run forward (s) | history bytes | snapshots | back near start (ms) | middle (ms) | end (ms) |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const long k : {1024L, 4096L, 16384L, 65536L}) {
    toolchain::Debugger d(p, 1 << 20, k);
    if (!d.start(toolchain::RunOptions{static_cast<int>(steps / 2), toolchain::Schedule::alternate, 0})) return 1;
    const auto t0 = std::chrono::steady_clock::now();
    d.run(std::numeric_limits<long>::max());
    const double forward = ms(std::chrono::steady_clock::now() - t0) / 1000;
    const long last = d.session().steps();
    const toolchain::History& h = d.history();
    const double start = stepback(d, std::min(last, 10L + k / 2));
    const double middle = stepback(d, last / 2 + k / 2);
    const double end = stepback(d, last);
    std::printf("| %ld | %.2f | %zu | %zu | %.3f | %.3f | %.3f |\n", k, forward, h.bytes(), h.snapshots(), start, middle,
                end);
    std::fflush(stdout);
  }
  return 0;
}
