#include "debug/engine.hpp"

#include <algorithm>
#include <utility>

#include "isa.hpp"

namespace toolchain {

namespace {

// Whether the word an instruction executed is a call: jal on any register but r0 (jal on r0
// is a plain jump).
bool iscall(std::int32_t word) {
  const isa::Fields f = isa::decode(word);
  return f.op == isa::opJAL && f.r1 != 0;
}

}  // namespace

Debugger::Debugger(Program p, std::size_t keep)
    : program_(std::move(p)), index_(program_), session_(nullptr, nullptr, keep) {}

Result<void> Debugger::start(const RunOptions& options) {
  last_ = {};
  latest_ = -1;
  laststop_ = Stop{};
  started_ = false;
  pausing_ = false;
  loaded_ = false;
  if (Result<void> loaded = session_.load(program_.object); !loaded) return loaded;
  session_.start(options);
  loaded_ = true;
  return {};
}

RunState Debugger::state() const {
  if (!loaded_) return RunState::empty;
  if (session_.ended()) return RunState::ended;
  if (laststop_.reason == StopReason::breakpoint || laststop_.reason == StopReason::entry) return RunState::breakpoint;
  return started_ ? RunState::paused : RunState::ready;
}

bool Debugger::advance() {
  const bool oneactive = session_.cpu(1).active;
  if (!loaded_ || !session_.step(&record_)) return false;
  startedone_ = !oneactive && session_.cpu(1).active;
  started_ = true;
  // A run that ends before its next instruction (a pass that took a core past the limit)
  // has ended now.
  if (!session_.ended() && session_.peek() < 0) session_.step();
  last_[static_cast<std::size_t>(record_.core)] = record_;
  latest_ = record_.core;
  return true;
}

Place Debugger::stepplace(std::int32_t addr) const {
  if (addr < 0 || index_.framecode(addr)) return {};
  return index_.statement(addr);
}

// The breakpoint a core arrives at, stepping from `from` (-1: it was just started) to pc: one
// set at the address, or one on a line of the source where a statement's code begins, when
// the core comes there from outside the statement (so each round of a loop arrives anew,
// while a jump within the statement and a call that returns into its middle do not).
int Debugger::breakat(std::int32_t from, std::int32_t pc) const {
  for (const Breakpoint& b : breaks_) {
    if (std::find(b.addresses.begin(), b.addresses.end(), pc) == b.addresses.end()) continue;
    if (b.kind != BreakKind::line || !(stepplace(from) == stepplace(pc))) return b.id;
  }
  return 0;
}

// The breakpoint a core stands on after the step just made, 0 for none.
int Debugger::reached() const {
  if (breaks_.empty()) return 0;
  const int n = record_.core;
  const CoreState c = session_.cpu(n);
  if (c.active) {
    if (const int id = breakat(record_.pc, c.pc)) return id;
  }
  // A core 1 that the other core's step started stands on its first word.
  if (n == 0 && startedone_) return breakat(-1, session_.cpu(1).pc);
  return 0;
}

Stop Debugger::finishstop(Stop s) {
  if (session_.ended() && s.reason != StopReason::breakpoint) s.reason = StopReason::ended;
  if (s.reason == StopReason::pause) pausing_ = false;
  laststop_ = s;
  return s;
}

Stop Debugger::stepinstruction(int core) {
  Stop s;
  s.core = core;
  if (!loaded_ || session_.ended()) return finishstop(s);
  for (long k = 0; k < defaultBudget; ++k) {
    if (!advance()) break;
    ++s.executed;
    if (const int id = reached(); id != 0 && (core < 0 || record_.core != core)) {
      s.reason = StopReason::breakpoint;
      s.breakpoint = id;
      s.core = record_.core;
      return finishstop(s);
    }
    if (core < 0 || record_.core == core) {
      s.reason = StopReason::step;
      s.core = record_.core;
      return finishstop(s);
    }
    if (session_.ended()) break;
  }
  s.reason = session_.ended() ? StopReason::ended : StopReason::budget;
  return finishstop(s);
}

Stop Debugger::stepinto(int core, long budget) { return stepstatement(core, budget, Mode::into); }
Stop Debugger::stepover(int core, long budget) { return stepstatement(core, budget, Mode::over); }
Stop Debugger::stepout(int core, long budget) { return stepstatement(core, budget, Mode::out); }

Stop Debugger::stepstatement(int core, long budget, Mode mode) {
  Stop s;
  s.core = core;
  if (!loaded_ || session_.ended() || core < 0 || core >= isa::coreCount) return finishstop(s);
  const bool wasactive = session_.cpu(core).active;
  const std::int32_t startpc = session_.cpu(core).pc;
  const Place start = stepplace(startpc);
  // A call run through (over), or the function left (out): the core's pc and fp once it is back.
  struct Return {
    bool waiting = false;
    std::int32_t pc = 0;
    std::int32_t fp = 0;
  } awaited;
  if (mode == Mode::out) {
    const std::vector<Frame> chain = frames(core);
    if (chain.size() < 2) return finishstop(run(budget));  // the outermost frame: nothing to return to
    awaited = Return{true, chain[1].pc, chain[1].fp};
  }
  for (long k = 0; k < budget; ++k) {
    if (pausing_) {
      s.reason = StopReason::pause;
      return finishstop(s);
    }
    if (!advance()) break;
    ++s.executed;
    if (const int id = reached()) {
      s.reason = StopReason::breakpoint;
      s.breakpoint = id;
      s.core = record_.core;
      return finishstop(s);
    }
    if (session_.ended()) break;
    const CoreState c = session_.cpu(core);
    if (!wasactive) {
      if (c.active) {
        s.reason = StopReason::step;  // the core has just been started
        return finishstop(s);
      }
      continue;
    }
    if (record_.core != core) continue;
    if (!c.active) {
      s.reason = StopReason::step;  // the core stopped
      return finishstop(s);
    }
    if (awaited.waiting) {
      if (c.pc != awaited.pc || c.reg[isa::regFP] != awaited.fp) continue;
      awaited.waiting = false;
      if (mode == Mode::out) {
        s.reason = StopReason::step;
        return finishstop(s);
      }
    } else if (mode == Mode::over && iscall(record_.word)) {
      awaited = Return{true, record_.pc + 1, record_.before[isa::regFP]};
      continue;
    }
    if (c.pc == startpc) {
      s.reason = StopReason::step;  // once round a loop within one statement
      return finishstop(s);
    }
    const Place now = stepplace(c.pc);
    if (now.line != 0 && !(now == start)) {
      s.reason = StopReason::step;
      return finishstop(s);
    }
  }
  s.reason = session_.ended() ? StopReason::ended : StopReason::budget;
  return finishstop(s);
}

Stop Debugger::run(long budget) {
  Stop s;
  if (!loaded_ || session_.ended()) return finishstop(s);
  // Before the first instruction, core 0 may stand on a breakpoint already.
  if (!started_ && laststop_.reason != StopReason::entry) {
    if (const int id = breakat(-1, session_.cpu(0).pc)) {
      s.reason = StopReason::entry;
      s.breakpoint = id;
      s.core = 0;
      return finishstop(s);
    }
  }
  for (long k = 0; k < budget; ++k) {
    if (pausing_) {
      s.reason = StopReason::pause;
      return finishstop(s);
    }
    if (!advance()) break;
    ++s.executed;
    if (const int id = reached()) {
      s.reason = StopReason::breakpoint;
      s.breakpoint = id;
      s.core = record_.core;
      return finishstop(s);
    }
    if (session_.ended()) break;
  }
  s.reason = session_.ended() ? StopReason::ended : StopReason::budget;
  return finishstop(s);
}

// ---------------------------------------------------------------- breakpoints

void Debugger::resolve(Breakpoint& b) const {
  b.addresses.clear();
  const std::int32_t first = index_.codestart();
  const std::int32_t last = first + static_cast<std::int32_t>(index_.size());
  switch (b.kind) {
    case BreakKind::address:
      b.addresses.push_back(b.address);
      b.verified = b.address >= 0 && b.address < isa::memSize;
      return;
    case BreakKind::line:
      for (std::int32_t a = first; a < last; ++a) {
        const Place here = stepplace(a);
        if (here.line == b.line && here.line != 0 && !(here == stepplace(a - 1))) b.addresses.push_back(a);
      }
      break;
    case BreakKind::asmline:
      for (std::int32_t a = first; a < last; ++a) {
        if (index_.codeline(a) == b.line && b.line != 0) b.addresses.push_back(a);
      }
      break;
    case BreakKind::function: {
      const std::size_t f = index_.find(b.function);
      if (f == 0) break;
      const FunctionCode& code = index_.functioncode(f);
      std::int32_t at = code.entry;
      if (program_.kind == Kind::source) {
        while (at < code.end && stepplace(at).line == 0) ++at;  // its first statement, past the entry code
        if (at == code.end) at = code.entry;
      }
      b.addresses.push_back(at);
      break;
    }
  }
  b.verified = !b.addresses.empty();
}

int Debugger::addresolved(Breakpoint b) {
  resolve(b);
  for (const Breakpoint& o : breaks_) {
    if (o.kind == b.kind && o.address == b.address && o.line == b.line && o.function == b.function) return o.id;
  }
  b.id = nextid_++;
  breaks_.push_back(std::move(b));
  return breaks_.back().id;
}

int Debugger::addbreak(BreakKind kind, std::int32_t value) {
  Breakpoint b;
  b.kind = kind;
  if (kind == BreakKind::address) {
    b.address = value;
  } else {
    b.line = value;
  }
  return addresolved(std::move(b));
}

int Debugger::addbreak(const std::string& function) {
  Breakpoint b;
  b.kind = BreakKind::function;
  b.function = function;
  return addresolved(std::move(b));
}

bool Debugger::removebreak(int id) {
  const auto it = std::find_if(breaks_.begin(), breaks_.end(), [id](const Breakpoint& b) { return b.id == id; });
  if (it == breaks_.end()) return false;
  breaks_.erase(it);
  return true;
}

void Debugger::clearbreaks() { breaks_.clear(); }

}  // namespace toolchain
