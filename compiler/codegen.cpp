#include "codegen.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <string>

#include "cells.hpp"
#include "isa.hpp"
#include "lexer.hpp"
#include "messages.hpp"
#include "output.hpp"
#include "record.hpp"
#include "symtab.hpp"

namespace compiler {

namespace {

// ---- Tables ---------------------------------------------------------------------------

// The instruction of each infix operator node; % has a form of its own (remainder).
struct Mnemonic {
  TokenCode code;
  std::string_view name;
};
// clang-format off
constexpr std::array<Mnemonic, 14> mnemonics = {{
    // code     instruction
    {tkSTAR,    "mul"},
    {tkSLASH,   "div"},
    {tkMINUS,   "sub"},
    {tkPLUS,    "add"},
    {tkEQEQ,    "eq"},
    {tkAMP,     "and"},
    {tkBAR,     "or"},
    {tkNE,      "ne"},
    {tkLT,      "lt"},
    {tkLE,      "le"},
    {tkGT,      "gt"},
    {tkGE,      "ge"},
    {tkSHL,     "shl"},
    {tkSHR,     "shr"},
}};
// clang-format on

constexpr int codeLimit = lastText + 1;  // every node code is below this

// The instruction of each code, from the table; empty for a code that has none.
constexpr std::array<std::string_view, codeLimit> mnemonictable = [] {
  std::array<std::string_view, codeLimit> table{};
  for (std::size_t k = mnemonics.size(); k-- > 0;)
    table[static_cast<std::size_t>(mnemonics[k].code)] = mnemonics[k].name;
  return table;
}();

// The instruction of an infix operator; empty for a code that has none.
constexpr std::string_view mnemonic(int code) {
  return static_cast<unsigned>(code) < static_cast<unsigned>(codeLimit) ? mnemonictable[static_cast<std::size_t>(code)]
                                                                        : std::string_view();
}

constexpr int maxTemp = 19;                       // the highest register newreg hands out
constexpr int maxFrameLocals = isa::regRADS - 1;  // locals above would take rads, retval, sp, fp
constexpr int firstLabel = 101;                   // labels are numbered from here for the whole run
constexpr std::size_t commentWidth = 198;         // the longest line the assembler reads whole
// genex calls in progress at most. The deepest tree the parser builds needs about 2500;
// only macros that expand themselves, directly or through others, go further.
constexpr int genexDepthLimit = 4000;

// The registers as the assembly text names them.
constexpr std::array<std::string_view, isa::regCount> regnames = {
    "r0",  "r1",  "r2",  "r3",  "r4",  "r5",  "r6",  "r7",  "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15",
    "r16", "r17", "r18", "r19", "r20", "r21", "r22", "r23", "r24", "r25", "r26", "r27", "r28", "r29", "r30", "r31",
};

// ---- State of the run -----------------------------------------------------------------

int nlocals;                              // parameters and locals of the function being generated
std::array<bool, isa::regCount> regused;  // temporaries handed out
int highreg;                              // the highest register the function has used
int labelcount;                           // the latest label number, for the whole run
int exitlabel;                            // the exit label of the function being generated
int depth;                                // genex calls in progress
std::string linetext;                     // the decoded text of the string literal being printed

// Whether a tree holds a call, by cell index / 2: 0 not known yet, 1 no, 2 yes. Cells
// never change once made, so an answer holds for the rest of the run.
std::array<std::uint8_t, cellWords / 2> callmemo;
std::size_t memoused = 0;  // callmemo entries below this may have been written

// ---- Small helpers --------------------------------------------------------------------

std::string_view nameof(int atom) { return symname(tail(atom)); }

bool isnode(int t) { return t != nil && !isatom(t); }

// The code of a node (its first element's value); 0 for anything else.
int codeof(int t) { return isnode(t) && head(head(t)) == atOP ? tail(head(t)) : 0; }

bool isnum(int t) { return t != nil && head(t) == atNUM; }
bool islocal(int t) { return t != nil && head(t) == atLOCAL; }
bool isgname(int t) { return t != nil && head(t) == atGNAME; }
bool isstring(int t) { return t != nil && head(t) == atSTRING; }
bool isvariable(int t) { return isgname(t) || islocal(t); }

bool fitsimm(std::int32_t n) { return n >= isa::immMin && n <= isa::immMax; }

// A number the immediate field holds; others need the register form.
bool isimm(int t) { return isnum(t) && fitsimm(tail(t)); }

// Whether a tree holds a tkCALL node anywhere; an atom holds none. A node lies in the
// store, so its slot lies in the memo.
bool hascall(int t) {
  if (!isnode(t)) return false;
  const auto slot = static_cast<std::size_t>(t / 2);
  if (callmemo[slot] == 0) {
    bool found = codeof(t) == tkCALL;
    for (int pair = tail(t); !found && pair != nil; pair = tail(pair)) found = hascall(head(pair));
    callmemo[slot] = found ? 2 : 1;
    memoused = std::max(memoused, slot + 1);
  }
  return callmemo[slot] == 2;
}

// ---- Registers and labels -------------------------------------------------------------

void resetregs() {
  for (int r = 1; r <= maxTemp; ++r) regused[static_cast<std::size_t>(r)] = false;
  highreg = nlocals;
}

// The lowest free temporary above the locals.
int newreg() {
  for (int r = nlocals + 1; r <= maxTemp; ++r) {
    auto& used = regused[static_cast<std::size_t>(r)];
    if (!used) {
      used = true;
      if (r > highreg) highreg = r;
      return r;
    }
  }
  errexit(msgOutOfRegisters);
}

void freereg(int r) {
  if (r >= 0 && r < isa::regCount) regused[static_cast<std::size_t>(r)] = false;
}

int newlabel() { return ++labelcount; }

// A call's value lives in retval until the next call: when a tree that still has to be
// generated holds a call, the value moves to a temporary first.
int keepvalue(int reg, int later) {
  if (reg != isa::regRETVAL || !hascall(later)) return reg;
  const int t = newreg();
  emitline("mov r", t, " r", isa::regRETVAL);
  return t;
}

// "mov D #n" into a register or retval; a number beyond the immediate field is built
// from its two halves.
[[gnu::noinline]] void movnum(std::string_view dest, std::int32_t n) {
  if (fitsimm(n)) {
    emitline("mov ", dest, " #", n);
    return;
  }
  const auto u = static_cast<std::uint32_t>(n);
  const auto lo = static_cast<std::int16_t>(u & 0xFFFFu);
  const auto hi = static_cast<std::int16_t>(((u - static_cast<std::uint32_t>(lo)) >> 16) & 0xFFFFu);
  emitline("mov ", dest, " #", hi);
  emitline("shl ", dest, " ", dest, " #16");
  emitline("add ", dest, " ", dest, " #", lo);
}

void movnum(int reg, std::int32_t n) {
  if (reg >= 0 && reg < isa::regCount) movnum(regnames[static_cast<std::size_t>(reg)], n);
}

// ---- Comments -------------------------------------------------------------------------

// "; " and the printed tree, after what the line already holds (prefix), cut so that
// the assembler reads the whole line as one comment.
void gencomment(std::string_view prefix, int tree) {
  startline(commentWidth);
  put(prefix);
  put("; ");
  printtree(tree);
  endline();
}

void gencomment(int tree) { gencomment({}, tree); }

// While recording, the lines of a statement's code come from the statement's place (a call
// inside an expression has none, and keeps its statement's), and the place before it is back
// once the statement is done. A run that ends at an error keeps the place where it ended.
class StatementScope {
 public:
  explicit StatementScope(int tree) {
    if (!recording) return;
    saved_ = record.current;
    const Place p = placeof(tree);
    set_ = p.line != 0;
    if (set_) setorigin(LineOrigin{p, saved_.function});
  }
  ~StatementScope() {
    if (set_ && std::uncaught_exceptions() == 0) setorigin(saved_);
  }
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;

 private:
  LineOrigin saved_;
  bool set_ = false;  // this statement changed the origin, so it puts the one before back
};

// ---- Expressions ----------------------------------------------------------------------

// The value of an atom.
int genvar(int t) {
  switch (head(t)) {
    case atGNAME: {
      const int r = newreg();
      emitline("ld r", r, " ", nameof(t));
      return r;
    }
    case atLOCAL: return tail(t);
    case atNUM: {
      const int r = newreg();
      movnum(r, tail(t));
      return r;
    }
    default: return 0;  // a string, or nil, has no value in a register
  }
}

// An infix operator: left operand, then the right one as an immediate or in a register.
int genbin(int t) {
  const std::string_view name = mnemonic(codeof(t));
  const int right = third(t);
  int left = genex(second(t));
  const int r = newreg();
  if (isimm(right)) {
    emitline(name, " r", r, " r", left, " #", tail(right));
  } else {
    left = keepvalue(left, right);
    const int x = genex(right);
    emitline(name, " r", r, " r", left, " r", x);
    freereg(x);
  }
  freereg(left);
  return r;
}

// The remainder a % b = a - (a / b) * b, with the sign of the dividend.
int genrem(int t) {
  const int right = third(t);
  int left = genex(second(t));
  const int r = newreg();
  if (isimm(right)) {
    const std::int32_t n = tail(right);
    emitline(mnemonic(tkSLASH), " r", r, " r", left, " #", n);
    emitline(mnemonic(tkSTAR), " r", r, " r", r, " #", n);
  } else {
    left = keepvalue(left, right);
    const int x = genex(right);
    emitline(mnemonic(tkSLASH), " r", r, " r", left, " r", x);
    emitline(mnemonic(tkSTAR), " r", r, " r", r, " r", x);
    freereg(x);
  }
  emitline(mnemonic(tkMINUS), " r", r, " r", left, " r", r);
  freereg(left);
  return r;
}

// A one-operand instruction, written head, the result register, middle, the operand's
// register, tail: "sub r" r " r0 r" x "".
struct UnaryForm {
  std::string_view head;
  std::string_view middle;
  std::string_view tail;
};

// A one-operand form: the operand's value, then one instruction into a fresh register.
int genunary(int t, const UnaryForm& form) {
  const int x = genex(second(t));
  const int r = newreg();
  emitline(form.head, r, form.middle, x, form.tail);
  freereg(x);
  return r;
}

// Prefix minus, 0 - x, is a minus node that ends after its one operand; a subtraction
// whose right operand is nil stays one.
int genminus(int t) {
  if (tail(tail(t)) != nil) return genbin(t);
  return genunary(t, {"sub r", " r0 r", ""});
}

int genlnot(int t) { return genunary(t, {"eq r", " r", " r0"}); }

int genderef(int t) { return genunary(t, {"ld r", " @0 r", ""}); }

// && and ||: 1 or 0, the right operand skipped when the left one decides.
int genlogic(int t) {
  const std::string_view jump = codeof(t) == tkANDAND ? "jf" : "jt";
  const int r = newreg();
  const int b = genex(second(t));
  const int label = newlabel();
  emitline("ne r", r, " r", b, " r0");
  emitline(jump, " r", r, " L", label);
  freereg(b);
  const int d = genex(third(t));
  emitline("ne r", r, " r", d, " r0");
  freereg(d);
  emitline(":L", label);
  return r;
}

// The element v[i] moved between memory and register r by instruction name: a global
// array's element lies at its address plus i, a local holds the address to add i to.
void genindex(std::string_view name, int vec, int r) {
  const int v = second(vec);
  const int e = genex(third(vec));
  if (isgname(v)) {
    emitline(name, " r", r, " @", nameof(v), " r", e);
  } else if (islocal(v)) {
    emitline(name, " r", r, " +r", tail(v), " r", e);
  } else {
    errexit(msgExpectVariable);
  }
  freereg(e);
}

int genvec(int t) {
  const int r = newreg();
  genindex("ld", t, r);
  return r;
}

// &name and &name[i]: a global's data address, plus the index for an element.
int genaddr(int t) {
  const int x = second(t);
  if (isgname(x)) {
    const int r = newreg();
    movnum(r, symref(tail(x)));
    return r;
  }
  if (islocal(x)) errexit(msgIllegalAddrLocal);
  if (codeof(x) != tkVEC) errexit(msgExpectVariable);
  const int v = second(x);
  const int r = newreg();
  int base = r;
  if (isgname(v)) {
    movnum(r, symref(tail(v)));
  } else {
    base = tail(v);
  }
  const int g = genex(third(x));
  if (!isvariable(v)) errexit(msgExpectVariable);
  emitline("add r", r, " r", base, " r", g);
  freereg(g);
  return r;
}

// ---- Statements -----------------------------------------------------------------------

// target = value, by the kind of target; the comment is written already.
void genassign(int target, int value) {
  if (isgname(target)) {
    const int v = genex(value);
    emitline("st r", v, " ", nameof(target));
    freereg(v);
  } else if (islocal(target)) {
    const int l = tail(target);
    if (isnode(value)) {
      const int v = genex(value);
      emitline("mov r", l, " r", v);
      freereg(v);
    } else if (isnum(value)) {
      movnum(l, tail(value));
    } else if (isgname(value)) {
      emitline("ld r", l, " ", nameof(value));
    } else if (islocal(value)) {
      emitline("mov r", l, " r", tail(value));
    }
  } else if (codeof(target) == tkDEREF) {
    const int pointer = second(target);
    const int v = keepvalue(genex(value), pointer);
    const int p = genex(pointer);
    emitline("st r", v, " @0 r", p);
    freereg(v);
    freereg(p);
  } else if (codeof(target) == tkVEC) {
    const int v = keepvalue(genex(value), third(target));
    genindex("st", target, v);
    freereg(v);
  } else {
    errexit(msgExpectVariable);
  }
}

// x = x + 1 and x = x - 1 on a local: one add into the register itself.
bool genincrement(int target, int value) {
  const int code = codeof(value);
  if (!islocal(target) || (code != tkPLUS && code != tkMINUS)) return false;
  const int left = second(value);
  const int right = third(value);
  if (!islocal(left) || tail(left) != tail(target) || !isatomof(right, atNUM, 1)) return false;
  emitline("add r", tail(target), " r", tail(target), " #", code == tkPLUS ? 1 : -1);
  return true;
}

int genassignment(int t) {
  const StatementScope scope(t);
  gencomment(t);
  const int target = second(t);
  const int value = third(t);
  if (!genincrement(target, value)) genassign(target, value);
  return 0;
}

// The condition and the then-statement shared by both if forms; gives the label that
// follows the then-statement.
int gencond(int t) {
  const int b = genex(second(t));
  const int label = newlabel();
  emitline("jf r", b, " L", label);
  freereg(b);
  freereg(genex(third(t)));
  return label;
}

int genif(int t) {
  const StatementScope scope(t);
  gencomment("; if ", second(t));
  emitline(":L", gencond(t));
  return 0;
}

int genifelse(int t) {
  const StatementScope scope(t);
  gencomment("; if-else ", second(t));
  const int skip = gencond(t);
  const int end = newlabel();
  emitline("jmp L", end);
  emitline(":L", skip);
  const int e = genex(head(tail(tail(tail(t)))));
  emitline(":L", end);
  freereg(e);
  return e;
}

// The test stands after the body and is reached first through the jump.
int genwhile(int t) {
  const StatementScope scope(t);
  gencomment("; while ", second(t));
  const int test = newlabel();
  emitline("jmp L", test);
  const int body = newlabel();
  emitline(":L", body);
  freereg(genex(third(t)));
  emitline(":L", test);
  const int c = genex(second(t));
  emitline("jt r", c, " L", body);
  freereg(c);
  emitline("; end while");
  return c;
}

int genreturn(int t) {
  const StatementScope scope(t);
  gencomment(t);
  const int e = second(t);
  int x = 0;
  if (isnum(e)) {
    movnum("retval", tail(e));
  } else {
    x = genex(e);
    emitline("mov retval r", x);
    freereg(x);
  }
  emitline("jmp L", exitlabel);
  return x;
}

// A string literal's characters one at a time through trap 2.
[[gnu::noinline]] void genstring(int item) {
  linetext = unescape(poolstring(tail(item)));
  const int r = newreg();
  for (const char c : linetext) {
    emitline("mov r", r, " #", static_cast<int>(static_cast<signed char>(c)));
    emitline("trap r", r, " #", isa::trapPRINTCHAR);
  }
  freereg(r);
}

// Strings through trap 2, other items as numbers through trap 1.
int genprint(int t) {
  const StatementScope scope(t);
  gencomment(t);
  for (int pair = tail(t); pair != nil; pair = tail(pair)) {
    const int item = head(pair);
    if (isstring(item)) {
      genstring(item);
    } else {
      const int x = genex(item);
      emitline("trap r", x, " #", isa::trapPRINTNUM);
      freereg(x);
    }
  }
  return 0;
}

int gensyscall(int t) {
  const StatementScope scope(t);
  gencomment(t);
  const std::int32_t n = tail(second(t));
  if (!fitsimm(n)) errexit(msgSyscallRange);
  const int x = genex(third(t));
  emitline("trap r", x, " #", n);
  freereg(x);
  return 0;
}

// A block: the registers its statements return stay taken.
int gendo(int t) {
  for (int pair = tail(t); pair != nil; pair = tail(pair)) genex(head(pair));
  return 0;
}

// ---- Calls and macros -----------------------------------------------------------------

// The k-th element of a list (from 1); nil beyond its end.
int nth(int list, int k) {
  if (k <= 0) return nil;
  for (; list != nil; list = tail(list)) {
    if (k == 1) return head(list);
    --k;
  }
  return nil;
}

// A macro's local k stands for the k-th argument.
int subst(int atom, int args) { return islocal(atom) ? nth(args, tail(atom)) : atom; }

// A fresh copy of a macro body with its locals replaced by the argument trees.
int expand(int t, int args) {
  if (t == nil) return nil;
  if (isatom(t)) return subst(t, args);
  const int rest = expand(tail(t), args);
  return cons(expand(head(t), args), rest);
}

int gencall(int t) {
  const StatementScope scope(t);
  const int f = second(t);
  const int args = tail(tail(t));
  const int fn = tail(f);
  if (nameof(f) == "asm") {
    emitline("; asm");
    const int text = head(args);
    if (isstring(text)) emitline(poolstring(tail(text)));
    return 0;
  }
  gencomment(t);
  if (symtype(fn) == symFUNC) {
    for (int pair = args; pair != nil; pair = tail(pair)) {
      const int x = genex(head(pair));
      emitline("push sp r", x);
      freereg(x);
    }
    emitline("jal rads ", nameof(f));
    return isa::regRETVAL;  // a call's value
  }
  int body = third(symref(fn));
  if (codeof(body) == tkRETURN) body = second(body);
  return genex(expand(body, args));
}

// ---- Functions ------------------------------------------------------------------------

// Stores r1..rh above the caller's frame, then rads in the new frame.
void gensave(int h) {
  for (int i = 1; i <= h; ++i) emitline("st r", i, " @", i, " fp");
  emitline("add fp fp #", h + 1);
  emitline("st rads @0 fp");
}

void genrestore(int h) {
  emitline("ld rads @0 fp");
  emitline("sub fp fp #", h + 1);
  for (int i = h; i >= 1; --i) emitline("ld r", i, " @", i, " fp");
}

// The parameters' pops and the body, held back until the registers they use are known,
// then written after the saves, followed by the exit label and the restores.
void genframe(int params, int body) {
  deferon();
  for (int r = params; r >= 1; --r) emitline("pop sp r", r);
  genex(body);
  deferoff();
  gensave(highreg);
  flushdefer();
  emitline(":L", exitlabel);
  genrestore(highreg);
}

// A function: its body is held back until the registers to save are known.
int genfunc(int t) {
  const int f = tail(second(t));
  const int body = third(t);
  if (recording) setorigin(LineOrigin{placeof(t), f});
  if (symlv(f) > maxFrameLocals) errexit(msgTooManyLocals);
  nlocals = symlv(f);
  exitlabel = newlabel();
  resetregs();
  const std::string_view name = symname(f);
  if (name == "interrupt") {
    emitline(":", name);
    if (nlocals == 0) {
      genex(body);
      emitline(":L", exitlabel);
    } else {
      genframe(0, body);
    }
    emitline("ret r", isa::regINTRET);
    return 0;
  }
  if (body == nil) return 0;  // a declaration: the code comes from elsewhere
  emitline("; function");
  emitline(":", name);
  genframe(symarity(f), body);
  emitline("ret rads");
  return 0;
}

// ---- Dispatch -------------------------------------------------------------------------

// The form that generates each kind of node. Reached through this table only, so that
// no form is folded into genex and each level of its recursion costs only the frame
// of the form at work.
using Generator = int (*)(int node);  // writes a node's code, gives its value's register

struct Form {
  TokenCode code;
  Generator gen;
};
// clang-format off
constexpr std::array<Form, 31> forms = {{
    // code       form
    {tkSTAR,      genbin},
    {tkSLASH,     genbin},
    {tkMINUS,     genminus},
    {tkPLUS,      genbin},
    {tkEQ,        genassignment},
    {tkEQEQ,      genbin},
    {tkAMP,       genbin},
    {tkANDAND,    genlogic},
    {tkBAR,       genbin},
    {tkOROR,      genlogic},
    {tkNE,        genbin},
    {tkLT,        genbin},
    {tkLE,        genbin},
    {tkGT,        genbin},
    {tkGE,        genbin},
    {tkSHL,       genbin},
    {tkSHR,       genbin},
    {tkPERCENT,   genrem},
    {tkIF,        genif},
    {tkELSE,      genifelse},
    {tkWHILE,     genwhile},
    {tkRETURN,    genreturn},
    {tkPRINT,     genprint},
    {tkSYSCALL,   gensyscall},
    {tkFUN,       genfunc},
    {tkCALL,      gencall},
    {tkDO,        gendo},
    {tkVEC,       genvec},
    {tkLNOT,      genlnot},
    {tkDEREF,     genderef},
    {tkADDR,      genaddr},
}};
// clang-format on

// The form of each code, from the table; nullptr for a code that has none.
constexpr std::array<Generator, codeLimit> formtable = [] {
  std::array<Generator, codeLimit> table{};
  for (std::size_t k = forms.size(); k-- > 0;) table[static_cast<std::size_t>(forms[k].code)] = forms[k].gen;
  return table;
}();

Generator formof(int code) {
  return static_cast<unsigned>(code) < static_cast<unsigned>(codeLimit) ? formtable[static_cast<std::size_t>(code)]
                                                                        : nullptr;
}

// Counts the genex calls in progress; a macro that expands itself never ends.
struct DepthGuard {
  DepthGuard() {
    if (++depth > genexDepthLimit) errexit(msgMacroTooDeep);
  }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

int genex(int tree) {
  if (tree == nil) return 0;
  if (isatom(tree)) return genvar(tree);
  const DepthGuard guard;
  if (head(head(tree)) != atOP) errexit(msgExpectOperator);
  const int code = tail(head(tree));
  const Generator gen = formof(code);
  if (gen == nullptr) {
    std::fprintf(outfile(), "%.*s%d ", static_cast<int>(unknownOpKind.size()), unknownOpKind.data(), code);
    errexit(msgUnknownOp);
  }
  return gen(tree);
}

void resetcodegen() {
  nlocals = 0;
  regused.fill(false);
  highreg = 0;
  labelcount = firstLabel - 1;
  exitlabel = 0;
  depth = 0;
  linetext.clear();
  std::fill_n(callmemo.begin(), memoused, 0);
  memoused = 0;
}

}  // namespace compiler
