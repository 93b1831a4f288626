#include "machine.hpp"

#include "messages.hpp"
#include "traps.hpp"

namespace vornsim {

void resetmachine(Machine& m, std::FILE* out) { resetmachine(m, out, out); }

void resetmachine(Machine& m, std::FILE* out, std::FILE* notes) {
  m.mem.fill(0);
  m.core.fill(Core{});
  m.heapptr = 0;
  m.out = out;
  m.notes = notes;
  m.error = RunError{};
}

void fail(Machine& m, const char* text) {
  std::fputs(text, m.notes);
  throw Exit{errorStatus};
}

void simerror(Machine& m, const char* text, std::int32_t at) {
  m.error = RunError{text, at};
  std::fprintf(m.notes, "error: %s at %d\n", text, at);
  throw Exit{errorStatus};
}

namespace {

// Word arithmetic wraps modulo 2^32.
std::int32_t wrapadd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrapsub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t wrapmul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Quotient truncated toward zero; the one quotient that does not fit wraps.
std::int32_t divide(Machine& m, std::int32_t a, std::int32_t b, std::int32_t at) {
  if (b == 0) simerror(m, msgDivideByZero, at);
  if (b == -1) return wrapsub(0, a);
  return a / b;
}

// Shifts by the low five bits of the count; right shifts copy the sign bit.
std::int32_t shiftleft(std::int32_t a, std::int32_t count) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (count & 31));
}
std::int32_t shiftright(std::int32_t a, std::int32_t count) { return a >> (count & 31); }

// The operations shared by the immediate forms (addi..shri) and the register forms
// (add..shr): `op` is the register form's number.
std::int32_t alu(Machine& m, int op, std::int32_t a, std::int32_t b, std::int32_t at) {
  switch (op) {
    case isa::opADD: return wrapadd(a, b);
    case isa::opSUB: return wrapsub(a, b);
    case isa::opMUL: return wrapmul(a, b);
    case isa::opDIV: return divide(m, a, b, at);
    case isa::opAND: return a & b;
    case isa::opOR: return a | b;
    case isa::opXOR: return a ^ b;
    case isa::opEQ: return a == b;
    case isa::opNE: return a != b;
    case isa::opLT: return a < b;
    case isa::opLE: return a <= b;
    case isa::opGT: return a > b;
    case isa::opGE: return a >= b;
    case isa::opSHL: return shiftleft(a, b);
    case isa::opSHR: return shiftright(a, b);
    default: simerror(m, msgUndefineOp, at);
  }
}

// The memory word at an effective address, which must lie inside memory.
std::int32_t& memword(Machine& m, std::int32_t addr, std::int32_t at) {
  if (addr < 0 || addr >= isa::memSize) simerror(m, msgAddressRange, at);
  return m.mem[static_cast<std::size_t>(addr)];
}

// What a store does: the word at addr becomes value. A watched run notes the write; the
// plain one compiles to the store alone.
template <bool watched>
void store(Machine& m, std::int32_t addr, std::int32_t value, std::int32_t at, MemWrite* write) {
  std::int32_t& word = memword(m, addr, at);
  if constexpr (watched) *write = MemWrite{addr, word, value};
  word = value;
}

bool isregisterop(int op) { return op >= isa::opADD && op <= isa::opSTX; }

}  // namespace

// One instruction of core n; a watched step reports the memory word it wrote in *write.
template <bool watched>
void step(Machine& m, int n, MemWrite* write) {
  Core& c = m.core[static_cast<std::size_t>(n)];
  const std::int32_t at = c.pc;  // address of this instruction, for error messages
  c.ir = memword(m, at, at);
  c.pc = at + 1;
  const isa::Fields f = isa::decode(c.ir);
  ++c.icount;

  if (!isa::opinfo(f.op).defined) simerror(m, msgUndefineOp, at);
  if (isregisterop(f.op) && (f.imm < 0 || f.imm >= isa::regCount)) simerror(m, msgBadRegister, at);

  auto& r = c.reg;
  std::int32_t& r1 = r[static_cast<std::size_t>(f.r1)];
  const std::int32_t v2 = r[static_cast<std::size_t>(f.r2)];
  const std::int32_t imm = f.imm;
  switch (f.op) {
    case isa::opLD: r1 = memword(m, imm, at); break;
    case isa::opLDD: r1 = memword(m, wrapadd(v2, imm), at); break;
    case isa::opST: store<watched>(m, imm, r1, at, write); break;
    case isa::opSTD: store<watched>(m, wrapadd(v2, imm), r1, at, write); break;
    case isa::opJAL:
      r1 = c.pc;
      c.pc = imm;
      break;
    case isa::opJT:
      if (r1 != 0) c.pc = imm;
      break;
    case isa::opJF:
      if (r1 == 0) c.pc = imm;
      break;
    case isa::opLDX: r1 = memword(m, wrapadd(v2, r[static_cast<std::size_t>(imm)]), at); break;
    case isa::opSTX: store<watched>(m, wrapadd(v2, r[static_cast<std::size_t>(imm)]), r1, at, write); break;
    case isa::opRET: c.pc = r1; break;
    case isa::opTRAP: dotrap(m, n, r1, imm); break;
    case isa::opPUSH:  // raise the stack register, then store at its new top
      r1 = wrapadd(r1, 1);
      store<watched>(m, r1, r[static_cast<std::size_t>(f.r2)], at, write);
      break;
    case isa::opPOP:  // load the top, then lower the stack register
      r[static_cast<std::size_t>(f.r2)] = memword(m, r1, at);
      r1 = wrapsub(r1, 1);
      break;
    default:
      if (f.op >= isa::opADD) {
        r1 = alu(m, f.op, v2, r[static_cast<std::size_t>(imm)], at);
      } else {
        r1 = alu(m, f.op + isa::immOffset, v2, imm, at);
      }
      break;
  }
  c.reg[0] = 0;
}

void execute(Machine& m, int n) { step<false>(m, n, nullptr); }

bool executewatched(Machine& m, int n, MemWrite& write) {
  write.addr = -1;  // no word written
  step<true>(m, n, &write);
  return write.addr >= 0;
}

}  // namespace vornsim
