#include "debug/frames.hpp"

#include <array>

#include "isa.hpp"

namespace toolchain {

namespace {

using Registers = std::array<std::int32_t, isa::regCount>;

// A frame at pc with the registers as that frame sees them.
Frame frameat(const Program& p, const CodeIndex& index, std::int32_t pc, const Registers& regs) {
  Frame f;
  f.pc = pc;
  f.function = index.functionat(pc);
  f.place = index.statement(pc);
  f.line = index.line(pc);
  f.fp = regs[isa::regFP];
  if (p.kind != Kind::source) return f;
  if (const Definition* d = definitionof(p, index.origin(pc).function)) {
    for (const Local& l : d->locals) {
      const std::int32_t value = l.reg > 0 && l.reg < isa::regCount ? regs[static_cast<std::size_t>(l.reg)] : 0;
      f.locals.push_back(LocalValue{l.name, l.reg, value});
    }
  }
  return f;
}

}  // namespace

std::vector<Frame> framesof(const Program& p, const CodeIndex& index, const Session& s, int n, int deepest) {
  const CoreState c = s.cpu(n);
  Registers regs = c.reg;
  std::int32_t pc = c.pc;
  std::vector<Frame> frames;
  frames.push_back(frameat(p, index, pc, regs));
  if (p.kind != Kind::source) return frames;
  while (static_cast<int>(frames.size()) < deepest) {
    const std::size_t number = index.function(pc);
    if (number == 0) break;
    const FunctionCode& code = index.functioncode(number);
    if (code.saved < 0) break;  // no frame of the compiler's shape: the chain ends here
    const std::int32_t h = code.saved;
    const std::int32_t addfp = code.entry + h;
    const std::int32_t fp = regs[isa::regFP];
    // Where the return address and the caller's fp are depends on how far the entry code has
    // come, or how far back the exit code has gone.
    std::int32_t ret = 0;
    std::int32_t callerfp = 0;
    if (pc <= addfp) {  // fp is still the caller's; rads holds the return address
      ret = regs[isa::regRADS];
      callerfp = fp;
    } else if (pc < code.framed || pc > code.unframed) {  // fp moved, or moved back; rads holds it
      ret = regs[isa::regRADS];
      callerfp = pc > code.unframed ? fp : fp - (h + 1);
    } else {
      ret = s.word(fp);
      callerfp = fp - (h + 1);
    }
    // The start-up code that called main, or a return address outside the code, ends the chain.
    if (callerfp < 0 || callerfp >= isa::memSize || index.function(ret) == 0) break;
    // The caller's registers: those this function's entry code has saved are in the words
    // above the caller's fp; the others this function has not touched.
    Registers caller = regs;
    for (std::int32_t r = 1; r <= h; ++r) {
      const bool saved = pc > code.entry + r - 1;
      if (saved) caller[static_cast<std::size_t>(r)] = s.word(callerfp + r);
    }
    caller[isa::regFP] = callerfp;
    pc = ret;
    regs = caller;
    frames.push_back(frameat(p, index, pc, regs));
  }
  return frames;
}

}  // namespace toolchain
