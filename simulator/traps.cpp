#include "traps.hpp"

#include "machine.hpp"
#include "messages.hpp"

namespace vornsim {

namespace {

void printbyte(Machine& m, std::int32_t word) { std::fputc(static_cast<unsigned char>(word & 0xFF), m.out); }

// Prints the words from `addr` up to the first zero word, one byte each. `at` is the
// address of the trap instruction, for the error when the string leaves memory.
void printstring(Machine& m, std::int32_t addr, std::int32_t at) {
  for (;; ++addr) {
    if (addr < 0 || addr >= isa::memSize) simerror(m, msgAddressRange, at);
    const std::int32_t word = m.mem[static_cast<std::size_t>(addr)];
    if (word == 0) return;
    printbyte(m, word);
  }
}

}  // namespace

std::int32_t heapalloc(Machine& m, std::int32_t words) {
  const std::int32_t result = m.heapptr;
  if (static_cast<std::int64_t>(m.heapptr) + words > isa::heapLimit) return 0;
  m.heapptr = static_cast<std::int32_t>(static_cast<std::uint32_t>(m.heapptr) + static_cast<std::uint32_t>(words));
  return result;
}

void dotrap(Machine& m, int n, std::int32_t argument, std::int32_t number) {
  Core& c = m.core[static_cast<std::size_t>(n)];
  switch (number) {  // negative numbers and numbers above 15 do nothing
    case isa::trapSTOP:
      std::fprintf(m.notes, "stop, core %d execute %d inst.\n", n, c.icount);
      c.active = false;
      break;
    case isa::trapPRINTNUM: std::fprintf(m.out, "%d", argument); break;
    case isa::trapPRINTCHAR: printbyte(m, argument); break;
    case isa::trapPRINTSTR: printstring(m, argument, c.pc - 1); break;  // pc is past the trap
    case isa::trapALLOC: c.reg[isa::allocResultReg] = heapalloc(m, argument); break;
    case isa::trapSTARTCORE: {
      Core& one = m.core[1];
      one.pc = m.mem[isa::coreOneStart];
      one.active = true;
      break;
    }
    default: break;
  }
}

}  // namespace vornsim
