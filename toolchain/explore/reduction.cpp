#include "explore/reduction.hpp"

#include <algorithm>

namespace toolchain {

namespace {

bool inside(std::int64_t addr) { return addr >= 0 && addr < isa::memSize; }

std::int64_t sum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A data word the step reads or writes; outside memory the step fails.
void data(Footprint& f, std::int32_t& field, std::int64_t addr) {
  if (inside(addr)) {
    field = static_cast<std::int32_t>(addr);
  } else {
    f.fault = true;
  }
}

// Trap 3 reads its string up to the zero word; leaving memory first fails.
void string(Footprint& f, std::span<const std::int32_t, isa::memSize> mem, std::int32_t from) {
  f.prints = true;
  for (std::int64_t a = from;; ++a) {
    if (!inside(a)) {
      f.fault = true;
      return;
    }
    if (mem[static_cast<std::size_t>(a)] == 0) {
      f.string = from;
      f.stringend = static_cast<std::int32_t>(a);
      return;
    }
  }
}

void trap(Footprint& f, std::span<const std::int32_t, isa::memSize> mem, std::int32_t argument, int number) {
  switch (number) {
    case isa::trapPRINTNUM:
    case isa::trapPRINTCHAR: f.prints = true; break;
    case isa::trapPRINTSTR: string(f, mem, argument); break;
    case isa::trapALLOC: f.heap = true; break;
    case isa::trapSTARTCORE:
      f.startcore = true;
      f.read = isa::coreOneStart;
      break;
    default: break;  // trap 0 stops only its own core; other numbers do nothing
  }
}

}  // namespace

Footprint footprint(const vornsim::Machine& m, int n) {
  const vornsim::Core& c = m.core[static_cast<std::size_t>(n)];
  return footprint(m.mem, c.pc, c.reg);
}

Footprint footprint(std::span<const std::int32_t, isa::memSize> mem, std::int32_t pc,
                    const std::array<std::int32_t, isa::regCount>& regs) {
  Footprint f;
  f.fetch = pc;
  if (!inside(pc)) {
    f.fault = true;
    return f;
  }
  const isa::Fields d = isa::decode(mem[static_cast<std::size_t>(pc)]);
  const bool registerop = d.op >= isa::opADD && d.op <= isa::opSTX;
  if (!isa::opinfo(d.op).defined || (registerop && (d.imm < 0 || d.imm >= isa::regCount))) {
    f.fault = true;
    return f;
  }
  const auto reg = [&regs](int r) { return regs[static_cast<std::size_t>(r)]; };
  switch (d.op) {
    case isa::opLD: data(f, f.read, d.imm); break;
    case isa::opLDD: data(f, f.read, sum(reg(d.r2), d.imm)); break;
    case isa::opST: data(f, f.write, d.imm); break;
    case isa::opSTD: data(f, f.write, sum(reg(d.r2), d.imm)); break;
    case isa::opLDX: data(f, f.read, sum(reg(d.r2), reg(d.imm))); break;
    case isa::opSTX: data(f, f.write, sum(reg(d.r2), reg(d.imm))); break;
    case isa::opPUSH: data(f, f.write, sum(reg(d.r1), 1)); break;
    case isa::opPOP: data(f, f.read, reg(d.r1)); break;
    case isa::opTRAP: trap(f, mem, reg(d.r1), d.imm); break;
    case isa::opDIV: f.fault = reg(d.imm) == 0; break;
    case isa::opDIVI: f.fault = d.imm == 0; break;
    default: break;  // the rest touch registers only
  }
  return f;
}

SoloRuns::SoloRuns() : readstamp_(isa::memSize, 0), writestamp_(isa::memSize, 0) {}

void SoloRuns::note(SoloRun& r, const Footprint& f) {
  const auto mark = [this](std::vector<std::uint32_t>& stamps, std::vector<std::int32_t>& list, std::int32_t a) {
    std::uint32_t& s = stamps[static_cast<std::size_t>(a)];
    if (s == stamp_) return;
    s = stamp_;
    list.push_back(a);
  };
  mark(readstamp_, r.reads, f.fetch);
  if (f.read >= 0) mark(readstamp_, r.reads, f.read);
  if (f.write >= 0) mark(writestamp_, r.writes, f.write);
  for (std::int32_t a = f.string; a >= 0 && a <= f.stringend; ++a) mark(readstamp_, r.reads, a);
  r.prints = r.prints || f.prints;
  r.heap = r.heap || f.heap;
  r.startcore = r.startcore || f.startcore;
}

namespace {

// Whether core n stands again where it stood at the mark: pc, registers, heap pointer, memory.
bool back(Live& live, int n, std::size_t mark, const vornsim::Core& saved, std::int32_t heapptr) {
  const vornsim::Core& c = live.machine().core[static_cast<std::size_t>(n)];
  return c.pc == saved.pc && c.reg == saved.reg && live.machine().heapptr == heapptr && live.memorysince(mark);
}

}  // namespace

SoloRun SoloRuns::run(Live& live, int n) {
  if (++stamp_ == 0) {
    readstamp_.assign(readstamp_.size(), 0);
    writestamp_.assign(writestamp_.size(), 0);
    stamp_ = 1;
  }
  SoloRun r;
  const std::size_t start = live.mark();
  const auto& core = live.machine().core[static_cast<std::size_t>(n)];
  // Brent's search for a loop: compare with a saved point, saved again at each power of two.
  vornsim::Core saved = core;
  std::size_t savedmark = start;
  std::int32_t savedheap = live.machine().heapptr;
  long steps = 0, power = 1, since = 0;
  while (core.active) {
    if (steps == budget) {
      r.unknown = true;
      break;
    }
    const Footprint f = footprint(live.machine(), n);
    if (f.fault) {
      r.fault = true;
      break;
    }
    note(r, f);
    if (r.startcore) break;  // nothing of the other core commutes with it: no need to go on
    live.step(n, f.prints);
    ++steps;
    if (back(live, n, savedmark, saved, savedheap)) break;
    if (++since == power) {
      power *= 2;
      since = 0;
      saved = core;
      savedmark = live.mark();
      savedheap = live.machine().heapptr;
    }
  }
  live.undo(start);
  std::sort(r.reads.begin(), r.reads.end());
  std::sort(r.writes.begin(), r.writes.end());
  return r;
}

const SoloRun& SoloRuns::of(Live& live, int n, std::uint32_t core, std::uint32_t memory) {
  const Key k{core, memory, live.machine().heapptr, n};
  const std::uint64_t heap = static_cast<std::uint32_t>(k.heapptr);
  const std::uint64_t h = (std::uint64_t{core} * 0x9E3779B97F4A7C15u ^ memory) * 0xBF58476D1CE4E5B9u + heap * 2u +
                          static_cast<std::uint64_t>(n);
  const std::uint64_t hash = h ^ (h >> 29);
  const std::uint32_t found = table_.find(hash, hashes_, [&](std::uint32_t j) { return keys_[j] == k; });
  if (found != IndexTable::none) return runs_[found];
  const auto i = static_cast<std::uint32_t>(runs_.size());
  runs_.push_back(run(live, n));
  keys_.push_back(k);
  hashes_.push_back(hash);
  table_.add(i, hashes_);
  bytes_ += runs_.back().bytes() + sizeof(Key);
  return runs_.back();
}

bool SoloRun::commutes(const Footprint& f) const {
  if (f.fault || fault || unknown || f.startcore || startcore) return false;
  if ((f.prints && prints) || (f.heap && heap)) return false;
  const auto has = [](const std::vector<std::int32_t>& list, std::int32_t a) {
    return std::binary_search(list.begin(), list.end(), a);
  };
  if (f.write >= 0 && (has(reads, f.write) || has(writes, f.write))) return false;
  if (has(writes, f.fetch) || (f.read >= 0 && has(writes, f.read))) return false;
  for (std::int32_t a = f.string; a >= 0 && a <= f.stringend; ++a) {
    if (has(writes, a)) return false;
  }
  return true;
}

}  // namespace toolchain
