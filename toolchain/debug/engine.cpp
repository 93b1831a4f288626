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

// The registers an instruction word writes, a bit each: its r1 for the loads, jal, the
// arithmetic and push (the stack register), pop's r1 and r2, trap 14's result register;
// register 0 takes no write.
std::uint32_t writemask(std::int32_t word) {
  const isa::Fields f = isa::decode(word);
  if (!isa::opinfo(f.op).defined) return 0;
  const auto bit = [](int reg) { return reg > 0 && reg < isa::regCount ? std::uint32_t{1} << reg : 0u; };
  switch (f.op) {
    case isa::opST:
    case isa::opSTD:
    case isa::opSTX:
    case isa::opJT:
    case isa::opJF:
    case isa::opRET: return 0;
    case isa::opTRAP: return f.imm == isa::trapALLOC ? bit(isa::allocResultReg) : 0u;
    case isa::opPOP: return bit(f.r1) | bit(f.r2);
    default: return bit(f.r1);
  }
}

// Whether an instruction word writes a register.
bool writes(std::int32_t word, int reg) {
  return reg > 0 && reg < isa::regCount && (writemask(word) >> reg & 1u) != 0;
}

// Whether an instruction word at a function's exit code puts a saved register back: a load
// from the frame, which is no write of the function's own.
bool restores(std::int32_t word) {
  const isa::Fields f = isa::decode(word);
  return f.op == isa::opLDD && f.r2 == isa::regFP;
}

}  // namespace

Debugger::Debugger(Program p, std::size_t keep, long interval)
    : program_(std::move(p)), index_(program_), session_(nullptr, nullptr, keep), history_(interval),
      runwatch_(std::in_place, program_, index_) {}

Result<void> Debugger::start(const RunOptions& options) {
  last_ = {};
  latest_ = -1;
  laststop_ = Stop{};
  started_ = false;
  pausing_ = false;
  loaded_ = false;
  if (Result<void> loaded = session_.load(program_.object); !loaded) return loaded;
  session_.start(options);
  history_.begin(session_, index_.codestart(), index_.codestart() + static_cast<std::int32_t>(index_.size()));
  lastat_.assign(1, last_);
  runwatch_.emplace(program_, index_);
  watchat_.assign(1, runwatch_->save());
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
  runwatch_->observe(record_, session_);
  // A step run again (after going back) is noted already: its registers are not looked up.
  const bool fresh = record_.number > history_.furthest();
  if (history_.note(session_, record_, fresh ? writemask(record_.word) : 0)) {
    lastat_.push_back(last_);
    lastat_.back()[static_cast<std::size_t>(record_.core)] = record_;
    watchat_.push_back(runwatch_->save());
  }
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

int Debugger::changed() const {
  for (const Watch& w : watches_) {
    if (w.from >= 0) {
      if (record_.wrote && record_.write.addr >= w.from && record_.write.addr <= w.to &&
          record_.write.old != record_.write.value) {
        return w.id;
      }
    } else if (record_.core == w.core && record_.before[static_cast<std::size_t>(w.reg)] !=
                                             record_.after[static_cast<std::size_t>(w.reg)]) {
      return w.id;
    }
  }
  return 0;
}

bool Debugger::stopsat(Stop& s) const {
  int id = reached();
  s.reason = StopReason::breakpoint;
  if (id == 0) {
    id = changed();
    s.reason = StopReason::watch;
  }
  if (id == 0) return false;
  s.breakpoint = id;
  s.core = record_.core;
  return true;
}

Debugger::Go Debugger::onestep(Stop& s) {
  if (pausing_) {
    s.reason = StopReason::pause;
    return Go::stop;
  }
  if (!advance()) return Go::end;
  ++s.executed;
  if (stopsat(s)) return Go::stop;
  return session_.ended() ? Go::end : Go::on;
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
    const Go go = onestep(s);
    if (go == Go::stop) return finishstop(s);
    if (go == Go::end) break;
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
    const Go go = onestep(s);
    if (go == Go::stop) return finishstop(s);
    if (go == Go::end) break;
  }
  s.reason = session_.ended() ? StopReason::ended : StopReason::budget;
  return finishstop(s);
}

// ---------------------------------------------------------------- going back

void Debugger::forwardto(long n) {
  while (session_.steps() < n && advance()) {
  }
}

void Debugger::travel(long n) {
  const std::size_t k = history_.nearest(n);
  session_.restore(history_.snapshot(k));
  last_ = k < lastat_.size() ? lastat_[k] : decltype(last_){};
  if (k < watchat_.size()) runwatch_->restore(watchat_[k]);
  latest_ = -1;
  for (int c = 0; c < isa::coreCount; ++c) {
    const auto& l = last_[static_cast<std::size_t>(c)];
    if (l && (latest_ < 0 || l->number > last_[static_cast<std::size_t>(latest_)]->number)) latest_ = c;
  }
  started_ = session_.steps() > 0;
  forwardto(n);
  started_ = session_.steps() > 0;
}

template <typename At>
long Debugger::searchback(long before, At at) {
  if (before <= 1) return 0;
  std::size_t k = history_.nearest(before - 1);
  long hi = before;  // the steps (snapshot, hi) are searched in this window
  for (;;) {
    const long from = history_.snapshot(k).step();
    travel(from);
    long found = 0;
    while (session_.steps() < hi - 1) {
      const bool oneactive = session_.cpu(1).active;
      if (!advance()) break;
      if (at(oneactive)) found = session_.steps();
    }
    if (found != 0) return found;
    if (k == 0) return 0;
    hi = from + 1;
    --k;
  }
}

Stop Debugger::reverseto(long target, int core, StopReason found) {
  Stop s;
  s.core = core;
  const long from = session_.steps();
  travel(target);
  s.executed = session_.steps() - from;  // negative: the steps undone
  s.reason = target == 0 ? StopReason::start : found;
  laststop_ = s;
  return s;
}

Stop Debugger::gotostep(long n) {
  Stop s;
  if (!loaded_) return finishstop(s);
  n = std::max(0L, n);
  const long from = session_.steps();
  if (n > history_.furthest()) {
    travel(history_.furthest());
    forwardto(n);
  } else {
    travel(n);
  }
  s.executed = session_.steps() - from;
  s.reason = session_.steps() == 0 ? StopReason::start : session_.ended() ? StopReason::ended : StopReason::step;
  laststop_ = s;
  return s;
}

Stop Debugger::stepback(int core) {
  const long now = session_.steps();
  if (!loaded_ || now == 0) return reverseto(0, core, StopReason::start);
  if (core < 0) return reverseto(now - 1, core, StopReason::step);
  for (long t = now; t >= 1; --t) {
    const int c = history_.coreof(t);
    if (c < 0) break;  // before what the history remembers
    if (c == core) return reverseto(t - 1, core, StopReason::step);
  }
  return reverseto(0, core, StopReason::start);
}

Stop Debugger::reversestep(int core) {
  const long t = searchback(session_.steps(), [this, core](bool) {
    if (record_.core != core) return false;
    const Place now = stepplace(session_.cpu(core).pc);
    return now.line != 0 && !(now == stepplace(record_.pc));
  });
  return reverseto(t, core, StopReason::step);
}

Stop Debugger::reversenext(int core) {
  // Back to the start of a statement in this frame or an outer one: the first word of its
  // code, arrived at from elsewhere (a call that returns lands in the middle of one).
  const std::int32_t fp = session_.cpu(core).reg[isa::regFP];
  const long t = searchback(session_.steps(), [this, core, fp](bool) {
    if (record_.core != core) return false;
    const CoreState c = session_.cpu(core);
    const Place now = stepplace(c.pc);
    return now.line != 0 && !(now == stepplace(record_.pc)) && !(now == stepplace(c.pc - 1)) &&
           c.reg[isa::regFP] <= fp;
  });
  return reverseto(t, core, StopReason::step);
}

Stop Debugger::reversefinish(int core) {
  const std::vector<Frame> chain = frames(core);
  if (chain.size() < 2) return reverseto(0, core, StopReason::start);
  const Frame caller = chain[1];
  const long t = searchback(session_.steps(), [this, core, caller](bool) {
    return record_.core == core && iscall(record_.word) && record_.pc + 1 == caller.pc &&
           record_.before[isa::regFP] == caller.fp;
  });
  return reverseto(t == 0 ? 0 : t - 1, core, StopReason::step);
}

Stop Debugger::reversecontinue() {
  int hit = 0;
  int core = -1;
  bool watched = false;
  const long t = searchback(session_.steps(), [this, &hit, &core, &watched](bool oneactive) {
    startedone_ = !oneactive && session_.cpu(1).active;
    int id = reached();
    const bool watch = id == 0 && (id = changed()) != 0;
    if (id != 0) {
      hit = id;
      core = record_.core;
      watched = watch;
    }
    return id != 0;
  });
  Stop s = reverseto(t, core, watched ? StopReason::watch : StopReason::breakpoint);
  s.breakpoint = t == 0 ? 0 : hit;
  laststop_ = s;
  return s;
}

std::optional<StepRecord> Debugger::nextstep(int core, long budget) {
  if (!loaded_ || session_.ended() || core < 0 || core >= isa::coreCount || !session_.cpu(core).active) return std::nullopt;
  const long now = session_.steps();
  const Stop kept = laststop_;
  std::optional<StepRecord> found;
  for (long k = 0; k < budget && advance(); ++k) {
    if (record_.core == core) {
      found = record_;
      break;
    }
    if (session_.ended()) break;
  }
  travel(now);
  laststop_ = kept;
  return found;
}

std::optional<StepRecord> Debugger::lastran(std::int32_t pc) {
  const long now = session_.steps();
  if (!loaded_ || now == 0) return std::nullopt;
  const Stop kept = laststop_;
  std::optional<StepRecord> found;
  // Span by span from the one the run stands in back to the start, each run again only when
  // the word may have run in it, the span's last run of it being the one found
  // (steps past what the history remembers are run again always).
  for (std::size_t k = history_.nearest(now - 1);; --k) {
    const long end = std::min(now, k + 1 < history_.snapshots() ? history_.snapshot(k + 1).step() : now);
    if (history_.ranin(k, pc) || end > history_.furthest()) {
      travel(history_.snapshot(k).step());
      while (session_.steps() < end && advance()) {
        if (record_.pc == pc) found = record_;
      }
      if (found) break;
    }
    if (k == 0) break;
  }
  travel(now);
  laststop_ = kept;
  return found;
}

bool Debugger::wrote(int core, int reg, std::optional<std::int32_t> fp) const {
  if (record_.core != core || !writes(record_.word, reg)) return false;
  if (fp && record_.before[isa::regFP] != *fp && record_.after[isa::regFP] != *fp) return false;
  return !(fp && index_.framecode(record_.pc) && restores(record_.word));
}

std::optional<StepRecord> Debugger::lastregwrite(int core, int reg, std::optional<std::int32_t> fp) {
  std::vector<StepRecord> w = regwrites(core, reg, 1, fp);
  if (w.empty()) return std::nullopt;
  return w.front();
}

std::vector<StepRecord> Debugger::regwrites(int core, int reg, std::size_t most, std::optional<std::int32_t> fp) {
  std::vector<StepRecord> found;
  const long now = session_.steps();
  if (!loaded_ || now == 0 || most == 0) return found;
  const Stop kept = laststop_;
  // Window by window from the latest snapshot back, each window's writes the latest first.
  std::size_t k = history_.nearest(now);
  long hi = now + 1;
  // A window in which the core wrote no such register is passed over, unless it reaches past
  // what the history remembers.
  for (;;) {
    const long from = history_.snapshot(k).step();
    if (history_.wrotein(k, core, reg) || hi - 1 > history_.furthest()) {
      travel(from);
      std::vector<StepRecord> window;
      while (session_.steps() < hi - 1 && advance()) {
        if (wrote(core, reg, fp)) window.push_back(record_);
      }
      for (auto it = window.rbegin(); it != window.rend() && found.size() < most; ++it) found.push_back(*it);
    }
    if (found.size() >= most || k == 0) break;
    hi = from + 1;
    --k;
  }
  travel(now);
  laststop_ = kept;
  return found;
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
  if (it != breaks_.end()) {
    breaks_.erase(it);
    return true;
  }
  const auto w = std::find_if(watches_.begin(), watches_.end(), [id](const Watch& x) { return x.id == id; });
  if (w == watches_.end()) return false;
  watches_.erase(w);
  return true;
}

void Debugger::clearbreaks() {
  breaks_.clear();
  watches_.clear();
}

int Debugger::addwatch(Watch w) {
  w.id = nextid_++;
  watches_.push_back(std::move(w));
  return watches_.back().id;
}

}  // namespace toolchain
