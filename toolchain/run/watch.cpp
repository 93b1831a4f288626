#include "run/watch.hpp"

#include <algorithm>

#include "debug/frames.hpp"
#include "diagnose/facts.hpp"
#include "isa.hpp"
#include "text/counts.hpp"
#include "text/joined.hpp"
#include "text/lines.hpp"

namespace toolchain {

namespace {

using Mask = std::uint32_t;

constexpr Mask bit(int r) { return r > 0 && r < 32 ? Mask{1} << r : 0; }

// The registers an instruction reads and writes, by the fields its opcode uses.
struct Uses {
  Mask reads = 0;
  Mask writes = 0;
};

Uses uses(const isa::Fields& f) {
  const Mask r1 = bit(f.r1);
  const Mask r2 = bit(f.r2);
  const Mask r3 = bit(f.imm);
  switch (f.op) {
    case isa::opLD: return {0, r1};
    case isa::opLDD: return {r2, r1};
    case isa::opST: return {r1, 0};
    case isa::opSTD: return {r1 | r2, 0};
    case isa::opJAL: return {0, r1};
    case isa::opJT:
    case isa::opJF:
    case isa::opRET: return {r1, 0};
    case isa::opLDX: return {r2 | r3, r1};
    case isa::opSTX: return {r1 | r2 | r3, 0};
    case isa::opTRAP: return {r1, f.imm == isa::trapALLOC ? bit(isa::allocResultReg) : 0};
    case isa::opPUSH: return {r1 | r2, r1};
    case isa::opPOP: return {r1, r1 | r2};
    default:
      if (f.op >= isa::opADD && f.op <= isa::opSHR) return {r2 | r3, r1};
      if (f.op >= isa::opADDI && f.op <= isa::opMODI) return {r2, r1};
      return {};
  }
}

}  // namespace

// What the watch knows of the program, shared by every copy of it.
struct RunWatch::Tables {
  struct Function {
    Mask locals = 0;       // the registers of its parameters and locals
    bool checked = false;  // a compiled function without inline assembly
    int symbol = 0;
  };
  bool source = false;
  std::int32_t codestart = 0;
  std::vector<Step> words;
  std::vector<Function> functions;  // by number
  std::vector<Global> globals;      // by address
  std::vector<int> startsat;        // for each address of memory, the global that starts there, or -1
  std::vector<std::int32_t> labels;  // the addresses of the program's labels, in order

  // The step of a word at its place: the code index's function and frame code, the word's
  // own fields.
  Step describe(std::int32_t word, const Step& place) const {
    Step s = place;
    s.word = word;
    const isa::Fields f = isa::decode(word);
    const Uses u = uses(f);
    const Function& fn = functions[place.function];
    s.reads = !place.frame && fn.checked ? u.reads & fn.locals : 0;
    s.writes = fn.checked ? u.writes : 0;
    s.rare = place.rare & Step::entry;
    if (place.frame && f.op == isa::opRET) s.rare |= Step::leaves;
    if (f.op == isa::opTRAP && f.imm == isa::trapSTARTCORE) s.rare |= Step::starts;
    if ((u.writes & (bit(isa::regSP) | bit(isa::regFP))) != 0 || (f.op == isa::opSTD && f.r2 == isa::regFP)) {
      s.rare |= Step::stack;
    }
    s.global = -1;
    if (!place.frame && f.op == isa::opSTD && f.r2 != isa::regFP && f.imm >= 0 && f.imm < isa::memSize) {
      s.global = startsat[static_cast<std::size_t>(f.imm)];
      if (s.global >= 0) s.rare |= Step::array;
    }
    return s;
  }

  // The global that holds an address, or nullptr.
  const Global* owner(std::int32_t addr) const {
    for (const Global& g : globals) {
      if (addr >= g.address && addr < g.address + g.words) return &g;
    }
    return nullptr;
  }
};

namespace {

std::shared_ptr<const RunWatch::Tables> tablesof(const Program& p, const CodeIndex& index) {
  auto t = std::make_shared<RunWatch::Tables>();
  t->source = p.kind == Kind::source;
  t->codestart = index.codestart();
  t->functions.resize(index.names().size());
  for (std::size_t f = 1; f < index.names().size(); ++f) {
    const FunctionCode& code = index.functioncode(f);
    RunWatch::Tables::Function& fn = t->functions[f];
    fn.symbol = code.symbol;
    const FunctionFact* fact = t->source ? functionfact(p.compiled.facts, code.symbol) : nullptr;
    const Definition* d = t->source ? definitionof(p, code.symbol) : nullptr;
    fn.checked = code.saved >= 0 && fact != nullptr && !fact->assembly && d != nullptr;
    if (d != nullptr) {
      for (const Local& l : d->locals) fn.locals |= bit(l.reg);
    }
  }
  if (t->source) t->globals = p.compiled.globals;
  std::sort(t->globals.begin(), t->globals.end(), [](const Global& a, const Global& b) { return a.address < b.address; });
  t->startsat.assign(isa::memSize, -1);
  for (std::size_t g = 0; g < t->globals.size(); ++g) {
    const std::int32_t a = t->globals[g].address;
    if (a >= 0 && a < isa::memSize && t->globals[g].array) t->startsat[static_cast<std::size_t>(a)] = static_cast<int>(g);
  }
  t->words.resize(index.size());
  for (std::size_t k = 0; k < index.size(); ++k) {
    const auto addr = static_cast<std::int32_t>(t->codestart + static_cast<std::int32_t>(k));
    const std::size_t f = index.function(addr);
    const FunctionCode& fc = index.functioncode(f);
    RunWatch::Step place;
    place.function = static_cast<std::uint32_t>(f);
    place.frame = index.framecode(addr);
    place.rare = f != 0 && fc.saved >= 0 && fc.entry == addr ? RunWatch::Step::entry : 0;
    t->words[k] = t->describe(index.loaded(addr), place);
  }
  if (p.kind != Kind::object) {
    for (const Label& l : p.assembled.labels) t->labels.push_back(l.address);
    std::sort(t->labels.begin(), t->labels.end());
  }
  return t;
}

// A function's name as the findings write it.
std::string called(const std::string& name) { return name.empty() ? "code of no function" : name + "()"; }

// The chain of calls at an overflow, shortened: the recursion that repeats, how many frames
// deep it runs, and the calls that led into it.
std::string chain(const std::vector<Frame>& frames) {
  if (frames.empty()) return "";
  // The repeating cycle: the innermost functions up to the first that comes again.
  std::size_t period = 0;
  for (std::size_t k = 1; k < frames.size() && period == 0; ++k) {
    if (frames[k].function == frames[0].function) period = k;
  }
  std::size_t depth = 1;
  if (period != 0) {
    while (depth < frames.size() && frames[depth].function == frames[depth % period].function) ++depth;
  }
  std::string names;
  for (std::size_t k = 0; k < std::max<std::size_t>(period, 1); ++k) {
    if (k > 0) names += k + 1 == period ? " and " : ", ";
    names += called(frames[k].function);
  }
  std::string text = counted(static_cast<long long>(depth), "nested call of ", "nested calls of ") + names;
  std::string from;
  constexpr std::size_t shown = 3;  // the calls that led into the recursion, innermost first
  for (std::size_t k = depth; k < frames.size() && k < depth + shown; ++k) {
    from += (from.empty() ? " (from " : ", from ") + called(frames[k].function) + " line " +
            std::to_string(frames[k].line);
  }
  if (frames.size() > depth + shown) from += ", ...";
  return text + (from.empty() ? "" : from + ")");
}

}  // namespace

RunWatch::RunWatch(const Program& p, const CodeIndex& index)
    : program_(&p), index_(&index), tables_(tablesof(p, index)) {
  state_.said.assign(tables_->functions.size(), 0);
  // A local that the checks found read and never assigned is told once, by them.
  if (tables_->source) {
    for (const UnsetLocal& u : p.compiled.facts.unset) {
      for (std::size_t f = 1; f < tables_->functions.size(); ++f) {
        if (tables_->functions[f].symbol == u.function) state_.said[f] |= bit(u.reg);
      }
    }
  }
}

// Every step comes here: the common case (a word the object file loaded that leaves sp and
// fp alone, no local read unassigned) is a few tests of what its row of the table says.
std::size_t RunWatch::observe(const StepRecord& r, const Session& s) {
  const long before = state_.found;
  const Tables& t = *tables_;
  if (t.source) {
    const std::int64_t k = static_cast<std::int64_t>(r.pc) - t.codestart;
    if (k >= 0 && k < static_cast<std::int64_t>(t.words.size())) {
      const Step* w = &t.words[static_cast<std::size_t>(k)];
      if (w->word != r.word) w = &rewritten(*w, r.word);  // a word the program wrote over its code
      code(r, s, *w);
    }
  } else if (isa::decode(r.word).op == isa::opTRAP) {
    started(r, s);
  }
  return static_cast<std::size_t>(state_.found - before);
}

const RunWatch::Step& RunWatch::rewritten(const Step& loaded, std::int32_t word) {
  written_ = tables_->describe(word, loaded);
  return written_;
}

// A step of a compiled program's code: the calls, the reads of locals, the stack, the stores.
inline void RunWatch::code(const StepRecord& r, const Session& s, const Step& w) {
  std::vector<WatchedCall>& calls = state_.calls[static_cast<std::size_t>(r.core)];
  if (w.rare != 0) {
    if ((w.rare & Step::stack) != 0) {
      const std::array<std::int32_t, isa::regCount>& regs = s.registers(r.core);
      stack(r, s, regs[isa::regSP], regs[isa::regFP]);
    }
    if ((w.rare & Step::entry) != 0) calls.push_back(WatchedCall{w.function, 0});
    if ((w.rare & Step::array) != 0 && r.wrote) store(r, w, s);
    if ((w.rare & Step::starts) != 0) started(r, s);
  }
  if (calls.empty() || calls.back().function != w.function) return;
  WatchedCall& call = calls.back();
  if (const Mask unread = w.reads & ~call.assigned; unread != 0 && (unread & ~state_.said[w.function]) != 0) {
    unset(r, w, unread & ~state_.said[w.function]);
  }
  call.assigned |= w.writes;
  if ((w.rare & Step::leaves) != 0) calls.pop_back();
}

void RunWatch::add(const StepRecord& r, WatchKind kind, std::string message, std::string hint) {
  state_.findings.push_back(
      WatchFinding{kind, r.core, r.number, r.pc, index_->line(r.pc), std::move(message), std::move(hint)});
  ++state_.found;
}

// The stack of a core crossing into the next region: core 0's argument stack into the frames,
// its frames into the heap; core 1's stack, from where its start code put it, into the heap
// (or, started above it, past the end of memory, which the machine finds itself).
void RunWatch::stack(const StepRecord& r, const Session& s, std::int32_t sp, std::int32_t fp) {
  const auto c = static_cast<std::size_t>(r.core);
  const std::int32_t oldsp = state_.sp[c];
  const std::int32_t oldfp = state_.fp[c];
  state_.sp[c] = sp;
  state_.fp[c] = fp;
  std::int32_t& ceiling = state_.ceiling[c];
  // Most steps that move the stack stay inside their regions.
  if (ceiling != 0 && sp <= isa::frameStart && fp < ceiling && (!r.wrote || r.write.addr < ceiling)) return;
  if (state_.overflowed) return;
  if (ceiling == 0) {
    if (r.core == 0) {
      ceiling = isa::heapStart;
    } else if (sp != 0 || fp != 0) {
      ceiling = std::max(sp, fp) < isa::heapStart ? isa::heapStart : isa::memSize;
    } else {
      return;
    }
  }
  const isa::Fields f = isa::decode(r.word);
  const bool framewrite = r.wrote && f.op == isa::opSTD && f.r2 == isa::regFP && r.write.addr >= ceiling;
  const bool argument = r.core == 0 && sp > isa::frameStart && oldsp <= isa::frameStart;
  const bool frames = fp >= ceiling && oldfp < ceiling;
  const bool pushed = r.core == 1 && sp >= ceiling && oldsp < ceiling;
  if (!framewrite && !argument && !frames && !pushed) return;
  state_.overflowed = true;
  const std::vector<Frame> chainof = framesof(*program_, *index_, s, r.core, isa::memSize);
  const std::string into = argument ? "the argument stack ran into the frames at " + std::to_string(isa::frameStart + 1)
                           : ceiling == isa::heapStart ? "the frames ran into the heap at " + std::to_string(isa::heapStart)
                                                      : "the frames ran past the end of memory";
  add(r, WatchKind::overflow, "stack overflow: " + chain(chainof) + "; " + into,
      "a recursion needs a case that returns without calling again, reached before the stack is used up");
  // The finding speaks of the call that went too deep, not of the entry code it stopped in.
  if (chainof.size() > 1 && chainof[1].line != 0) state_.findings.back().line = chainof[1].line;
}

// A store into a global array through its displacement (the compiler's "st rV @array rI")
// whose index lies outside the array. A store leaves its registers as they were, so the index
// register holds the index still.
void RunWatch::store(const StepRecord& r, const Step& w, const Session& s) {
  const Global& array = tables_->globals[static_cast<std::size_t>(w.global)];
  const std::int32_t index = s.registers(r.core)[static_cast<std::size_t>(isa::decode(r.word).r2)];
  if (index >= 0 && index < array.words) return;
  if (std::find(state_.stores.begin(), state_.stores.end(), r.pc) != state_.stores.end()) return;
  state_.stores.push_back(r.pc);
  const Global* over = tables_->owner(r.write.addr);
  std::string what = "the word at " + std::to_string(r.write.addr) + ", which no global holds";
  if (over != nullptr) {
    what = over->array ? "element " + std::to_string(r.write.addr - over->address) + " of '" + over->name + "'"
                       : "'" + over->name + "'";
  }
  const std::string last = std::to_string(array.words - 1);
  add(r, WatchKind::outside,
      "a store " + std::string(index < 0 ? "before the start" : "past the end") + " of '" + array.name + "': index " +
          std::to_string(index) + " of an array of " + counted(array.words, "element", "elements") + " (0 to " + last +
          ") overwrote " + what,
      "check the index against the array's size: " + array.name + "[" + last + "] is its last element");
}

// A read of a local that no statement of its call has assigned: told once for each local.
void RunWatch::unset(const StepRecord& r, const Step& w, Mask unread) {
  int reg = 1;
  while ((unread & bit(reg)) == 0) ++reg;
  state_.said[w.function] |= bit(reg);
  std::string name = joined("r", std::to_string(reg));
  if (const Definition* d = definitionof(*program_, tables_->functions[w.function].symbol)) {
    for (const Local& l : d->locals) {
      if (l.reg == reg) name = l.name;
    }
  }
  const std::string function = index_->names()[w.function];
  add(r, WatchKind::unset,
      "'" + name + "' is read before any statement of this call of " + function +
          "() assigned it: it holds whatever its register r" + std::to_string(reg) + " held",
      "assign " + name + " before it is read, on every path through " + function + "()");
}

// Core 1 started by trap 15 at an address that is no label of the program.
void RunWatch::started(const StepRecord& r, const Session& s) {
  if (tables_->labels.empty()) return;
  const isa::Fields f = isa::decode(r.word);
  if (f.op != isa::opTRAP || f.imm != isa::trapSTARTCORE) return;
  const CoreState one = s.cpu(1);
  if (!one.active || std::binary_search(tables_->labels.begin(), tables_->labels.end(), one.pc)) return;
  add(r, WatchKind::badstart,
      "core 1 was started at address " + std::to_string(one.pc) + ", which is no label of the program (word " +
          std::to_string(isa::coreOneStart) + " held it when trap 15 read it)",
      "store a label's address in word " + std::to_string(isa::coreOneStart) +
          " before starting core 1: asm(\"mov r1 #core1\") and asm(\"st r1 " + std::to_string(isa::coreOneStart) +
          "\") for a label :core1");
}

Diagnostic RunWatch::diagnostic(const WatchFinding& f, Severity severity) const {
  Diagnostic d;
  d.file = program_->path;
  d.severity = severity;
  d.line = f.line;
  d.source = f.line != 0 ? textline(program_->text, f.line) : "";
  d.message = f.message;
  d.hint = f.hint;
  d.notes.push_back("at step " + grouped(f.step) + ", address " + std::to_string(f.pc) + ", on core " +
                    std::to_string(f.core));
  return d;
}

void finishwatched(Session& s, RunWatch* w, bool werror) {
  if (w == nullptr) {
    s.finish();
    return;
  }
  StepRecord r;
  r.registers = false;  // the watch reads them from the session
  while (s.step(&r)) {
    if (w->observe(r, s) != 0 && werror) {
      const WatchFinding& f = w->findings().back();
      s.fail(Fault{f.core, f.pc, f.message, r.word, false, true});
      return;
    }
  }
}

}  // namespace toolchain
