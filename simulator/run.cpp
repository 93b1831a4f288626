#include "run.hpp"

#include "machine.hpp"

namespace vornsim {

void startstate() {
  sim.heapptr = isa::heapStart;
  for (Core& c : sim.core) {
    c.icount = 0;
    c.reg[0] = 0;
  }
  sim.core[0].pc = isa::coreZeroStart;
}

void run() {
  Core& zero = sim.core[0];
  Core& one = sim.core[1];
  zero.active = true;
  one.active = false;
  while (zero.active || one.active) {
    if (zero.active) execute(0);
    if (one.active) execute(1);  // a core 1 that core 0 just started runs in this pass
    if (zero.icount > instructionLimit || one.icount > instructionLimit) return;
  }
}

}  // namespace vornsim
