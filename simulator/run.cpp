#include "run.hpp"

#include "machine.hpp"

namespace vornsim {

void startstate(Machine& m) {
  m.heapptr = isa::heapStart;
  for (Core& c : m.core) {
    c.icount = 0;
    c.reg[0] = 0;
  }
  m.core[0].pc = isa::coreZeroStart;
}

void run(Machine& m) {
  Core& zero = m.core[0];
  Core& one = m.core[1];
  zero.active = true;
  one.active = false;
  while (zero.active || one.active) {
    if (zero.active) execute(m, 0);
    if (one.active) execute(m, 1);  // a core 1 that core 0 just started runs in this pass
    if (zero.icount > instructionLimit || one.icount > instructionLimit) return;
  }
}

}  // namespace vornsim
