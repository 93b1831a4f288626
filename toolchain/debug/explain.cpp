#include "debug/explain.hpp"

#include <string_view>

#include "build/disassemble.hpp"
#include "isa.hpp"
#include "run/registers.hpp"
#include "text/joined.hpp"

namespace toolchain {

namespace {

std::string num(std::int64_t n) { return std::to_string(n); }
std::string reg(int r) { return std::string(regname(r)); }

// The operator of an arithmetic operation by its register form, and how a sentence says it.
struct Operation {
  int op;
  std::string_view sign;  // written between the operands
  bool comparison;        // gives 1 or 0
};
// clang-format off
constexpr std::array<Operation, 15> operations = {{
    {isa::opADD, "+", false},  {isa::opSUB, "-", false},  {isa::opMUL, "*", false},
    {isa::opDIV, "/", false},  {isa::opAND, "&", false},  {isa::opOR, "|", false},
    {isa::opXOR, "^", false},  {isa::opEQ, "==", true},   {isa::opNE, "!=", true},
    {isa::opLT, "<", true},    {isa::opLE, "<=", true},   {isa::opGT, ">", true},
    {isa::opGE, ">=", true},   {isa::opSHL, "<<", false}, {isa::opSHR, ">>", false},
}};
// clang-format on

const Operation* operationof(int op) {
  for (const Operation& o : operations) {
    if (o.op == op) return &o;
  }
  return nullptr;
}

// The values of a step, when there is one.
struct Values {
  const StepRecord* r = nullptr;
  std::int32_t before(int x) const { return r->before[static_cast<std::size_t>(x)]; }
  std::int32_t after(int x) const { return r->after[static_cast<std::size_t>(x)]; }
};

// A register operand: its name, and with a step its value before ("4 (r3)").
std::string operand(int x, const Values& v) {
  if (v.r == nullptr || x == 0) return x == 0 ? "0" : reg(x);
  return joined(num(v.before(x)), " (", reg(x), ")");
}

// An address with what lives there: "word 5000 (total)".
std::string word(const Program& p, const CodeIndex& index, std::int32_t addr, const std::string& how,
                 const Values& v, std::int32_t pc) {
  const std::optional<std::int32_t> fp = v.r != nullptr ? std::optional<std::int32_t>(v.before(isa::regFP)) : std::nullopt;
  const std::string lives = whatlives(p, index, addr, fp, pc);
  std::string inside = how;
  if (!lives.empty()) inside += (inside.empty() ? "" : ", ") + lives;
  return joined("word ", num(addr), inside.empty() ? "" : joined(" (", inside, ")"));
}

// Where a jump goes: the address and the label or function there.
std::string target(const CodeIndex& index, std::int32_t addr) {
  const std::string& f = index.functionat(addr);
  const FunctionCode& code = index.functioncode(index.function(addr));
  if (!f.empty() && code.entry == addr) return joined(f, " (", num(addr), ")");
  return num(addr);
}

// The sentence for a trap.
std::string trap(int r1, int number, const Values& v) {
  const std::string arg = operand(r1, v);
  switch (number) {
    case isa::trapSTOP: return "stops this core (trap 0)";
    case isa::trapPRINTNUM: return joined("prints ", arg, " as a decimal number (trap 1)");
    case isa::trapPRINTCHAR: return joined("prints the character whose code is ", arg, " (trap 2)");
    case isa::trapPRINTSTR: return joined("prints the string that starts at word ", arg, ", up to its 0 word (trap 3)");
    case isa::trapALLOC:
      return v.r != nullptr ? joined("hands out ", arg, " words of the heap: rads = ", num(v.after(isa::allocResultReg)),
                                     " (0 when they do not fit) (trap 14)")
                            : joined("hands out ", arg, " words of the heap; rads gets the first one's address, or 0 "
                                     "when they do not fit (trap 14)");
    case isa::trapSTARTCORE: return "starts core 1 at the address in word 20 (trap 15)";
    default: break;
  }
  return joined("does nothing: there is no trap ", num(number));
}

// The sentence for an instruction word; with a step, filled with its values.
std::string sentence(const Program& p, const CodeIndex& index, std::int32_t w, std::int32_t pc, const Values& v) {
  const isa::Fields f = isa::decode(w);
  const bool valued = v.r != nullptr;
  if (!isa::opinfo(f.op).defined) {
    return joined("is no instruction: executing it ends the run (undefine op, opcode ", num(f.op), ")");
  }
  const std::string r1 = reg(f.r1);
  switch (f.op) {
    case isa::opLD:
      return valued ? joined("loads ", num(v.after(f.r1)), " from ", word(p, index, f.imm, "", v, pc), " into ", r1)
                    : joined("loads ", word(p, index, f.imm, "", v, pc), " into ", r1);
    case isa::opLDD:
    case isa::opLDX: {
      const bool disp = f.op == isa::opLDD;
      const std::string how = disp ? joined(reg(f.r2), " + ", num(f.imm)) : joined(reg(f.r2), " + ", reg(f.imm));
      if (!valued) return joined("loads the word at ", how, " into ", r1);
      const std::int32_t addr = static_cast<std::int32_t>(
          static_cast<std::uint32_t>(v.before(f.r2)) +
          static_cast<std::uint32_t>(disp ? f.imm : v.before(f.imm & 31)));
      const std::string valuedhow = disp ? joined(reg(f.r2), " ", num(v.before(f.r2)), " + ", num(f.imm))
                                         : joined(reg(f.r2), " ", num(v.before(f.r2)), " + ", reg(f.imm), " ",
                                                  num(v.before(f.imm & 31)));
      return joined("loads ", num(v.after(f.r1)), " from ", word(p, index, addr, valuedhow, v, pc), " into ", r1);
    }
    case isa::opST:
      return joined("stores ", operand(f.r1, v), " into ", word(p, index, f.imm, "", v, pc));
    case isa::opSTD:
    case isa::opSTX: {
      const bool disp = f.op == isa::opSTD;
      if (!valued) {
        return joined("stores ", r1, " into the word at ", reg(f.r2), " + ", disp ? num(f.imm) : reg(f.imm));
      }
      if (v.r->wrote) {
        const std::string how = disp ? joined(reg(f.r2), " ", num(v.before(f.r2)), " + ", num(f.imm))
                                     : joined(reg(f.r2), " ", num(v.before(f.r2)), " + ", reg(f.imm), " ",
                                              num(v.before(f.imm & 31)));
        return joined("stores ", operand(f.r1, v), " into ", word(p, index, v.r->write.addr, how, v, pc));
      }
      return joined("stores ", operand(f.r1, v), " into the word at ", reg(f.r2), " + ", disp ? num(f.imm) : reg(f.imm));
    }
    case isa::opJAL:
      if (f.r1 == 0) return joined("jumps to ", target(index, f.imm));
      return joined("calls ", target(index, f.imm), ", ", r1, " = ", num(pc + 1), ", the address to return to");
    case isa::opJT:
    case isa::opJF: {
      if (f.op == isa::opJF && f.r1 == 0) return joined("jumps to ", target(index, f.imm));
      const bool ontrue = f.op == isa::opJT;
      if (!valued) return joined("jumps to ", target(index, f.imm), " when ", r1, ontrue ? " is not 0" : " is 0");
      const bool jumps = (v.before(f.r1) != 0) == ontrue;
      return joined(r1, " is ", num(v.before(f.r1)), jumps ? ": jumps to " + target(index, f.imm)
                                                           : ": goes on to " + num(pc + 1));
    }
    case isa::opRET:
      return valued ? joined("returns to ", target(index, v.before(f.r1)), ", the address in ", r1)
                    : joined("returns to the address in ", r1);
    case isa::opTRAP: return trap(f.r1, f.imm, v);
    case isa::opPUSH: {
      const std::string s = reg(f.r1);
      if (!valued) return joined("raises ", s, " by one and stores ", reg(f.r2), " at the word it then points to");
      return joined(s, " ", num(v.before(f.r1)), " -> ", num(v.after(f.r1)), ", then stores ", operand(f.r2, v), " into ",
                    word(p, index, v.after(f.r1), "", v, pc));
    }
    case isa::opPOP: {
      const std::string s = reg(f.r1);
      if (!valued) return joined("loads the word ", s, " points to into ", reg(f.r2), ", then lowers ", s, " by one");
      return joined("loads ", num(v.after(f.r2)), " from ", word(p, index, v.before(f.r1), "", v, pc), " into ",
                    reg(f.r2), ", then ", s, " ", num(v.before(f.r1)), " -> ", num(v.after(f.r1)));
    }
    default: break;
  }
  // The arithmetic: the register forms and the forms with a constant.
  const bool immediate = f.op < isa::opADD;
  const Operation* o = operationof(immediate ? f.op + isa::immOffset : f.op);
  if (o == nullptr) return "";
  if (f.r2 == 0 && o->op == isa::opOR) {  // mov
    if (immediate) return joined("sets ", r1, " to ", num(f.imm));
    return valued ? joined("copies ", operand(f.imm, v), " into ", r1) : joined("copies ", reg(f.imm), " into ", r1);
  }
  const std::string left = operand(f.r2, v);
  const std::string right = immediate ? num(f.imm) : operand(f.imm, v);
  const std::string result = valued ? joined(" = ", num(v.after(f.r1))) : "";
  std::string text;
  if (o->comparison) {
    text = joined(r1, " = 1 if ", left, " ", o->sign, " ", right, ", else 0", result);
  } else {
    text = joined(r1, " = ", left, " ", o->sign, " ", right, result);
  }
  if (o->op == isa::opDIV) text += " (the quotient, truncated toward 0)";
  if (o->op == isa::opSHL || o->op == isa::opSHR) text += " (by the count's low five bits)";
  return text;
}

}  // namespace

std::string whatlives(const Program& p, const CodeIndex& index, std::int32_t addr, std::optional<std::int32_t> fp,
                      std::int32_t pc) {
  if (addr < 0 || addr >= isa::memSize) return "outside memory";
  if (addr == isa::coreOneStart) return "core 1's start address";
  for (const Global& g : globalsof(p)) {
    if (addr >= g.address && addr < g.address + std::max(1, g.words)) {
      return g.array || g.words > 1 ? joined(g.name, "[", num(addr - g.address), "]") : g.name;
    }
  }
  if (index.incode(addr)) {
    const std::string& f = index.functionat(addr);
    return f.empty() ? "code" : joined("code of ", f);
  }
  if (fp && pc >= 0) {
    const std::size_t number = index.function(pc);
    const FunctionCode& code = index.functioncode(number);
    if (number != 0 && code.saved >= 0) {
      // Until its entry code has moved fp up, fp is still the caller's.
      const bool moved = pc > code.entry + code.saved && pc <= code.unframed;
      const std::int32_t callerfp = moved ? *fp - (code.saved + 1) : *fp;
      const std::int32_t framefp = callerfp + code.saved + 1;
      if (addr == framefp) return joined("the return address in ", code.name, "'s frame");
      if (addr > callerfp && addr < framefp) return joined("r", num(addr - callerfp), " of ", code.name, "'s caller, saved");
    }
  }
  if (addr > isa::stackStart && addr <= isa::frameStart) return "the argument stack";
  if (addr > isa::frameStart && addr < isa::heapStart) return "a frame";
  if (addr >= isa::heapStart) return "the heap";
  return "";
}

std::string explain(const Program& p, const CodeIndex& index, std::int32_t word, std::int32_t pc) {
  return sentence(p, index, word, pc, Values{});
}

std::string explainstep(const Program& p, const CodeIndex& index, const StepRecord& r) {
  if (r.pc < 0 || r.pc >= isa::memSize) return joined("fetches from ", num(r.pc), ", outside memory");
  return sentence(p, index, r.word, r.pc, Values{&r});
}

std::string explainline(const Program& p, const CodeIndex& index, int line) {
  std::string text;
  int function = 0;
  for (std::size_t k = 0; k < index.size(); ++k) {
    const std::int32_t a = index.codestart() + static_cast<std::int32_t>(k);
    if (index.line(a) != line || index.framecode(a)) continue;
    text += joined("  ", num(a), ": ", std::string(index.text(a)), "\n");
    function = index.origin(a).function;
  }
  if (text.empty()) return "";
  std::string head = joined("line ", num(line), " became:\n", text);
  if (const Definition* d = definitionof(p, function); d != nullptr && !d->locals.empty()) {
    head += "locals:";
    for (const Local& l : d->locals) head += joined(" ", l.name, " in r", num(l.reg), ",");
    head.back() = '\n';
  }
  return head;
}

}  // namespace toolchain
