// studio_trace COUNT < objfile: the first COUNT instructions of a run on the native
// simulator library, one line each after the instruction: the core that executed it, then
// for core 0 and core 1 their pc and 32 registers. The loop is vornsim's own run loop, so
// the browser tests can hold the page's steps against it.
#include <cstdio>
#include <cstdlib>

#include "loader.hpp"
#include "machine.hpp"
#include "run.hpp"

namespace {

// One trace line: who ran, then both cores as they stand.
void record(int n) {
  std::printf("%d", n);
  for (const vornsim::Core& c : vornsim::sim.core) {
    std::printf(" %d", c.pc);
    for (const std::int32_t r : c.reg) std::printf(" %d", r);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornsim;
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50;
  std::FILE* sink = std::fopen("/dev/null", "w");
  resetmachine(sink);
  long done = 0;
  try {
    loadfile(stdin);
    startstate();
    Core& zero = sim.core[0];
    Core& one = sim.core[1];
    zero.active = true;
    one.active = false;
    while ((zero.active || one.active) && done < count) {
      if (zero.active && done < count) {
        execute(0);
        record(0);
        ++done;
      }
      if (one.active && done < count) {
        execute(1);
        record(1);
        ++done;
      }
      if (zero.icount > instructionLimit || one.icount > instructionLimit) break;
    }
  } catch (const Exit& e) {
    std::fclose(sink);
    return e.status;
  }
  std::fclose(sink);
  return 0;
}
