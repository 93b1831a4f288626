#include "diagnose/checks.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "assembler/mnemonics.hpp"
#include "build/program.hpp"
#include "diagnose/hints.hpp"
#include "diagnose/indentation.hpp"
#include "isa.hpp"
#include "text/counts.hpp"
#include "text/joined.hpp"
#include "text/lines.hpp"

namespace toolchain {

namespace {

// What the assembler keeps of a name (in upper case), or "" if it keeps nothing: one of
// its mnemonics, a register's name or alias, or a label the compiler makes (L101 on).
std::string kept(const std::string& u) {
  for (const vornax::Mnemonic& m : vornax::mnemonics) {
    if (u == m.name) return "the assembler's instruction " + u;
  }
  for (int r = 0; r < isa::regCount; ++r) {
    if (u == joined("R", std::to_string(r))) return joined("the register ", u);
  }
  for (const isa::RegisterAlias& a : isa::aliases) {
    if (u == upper(a.name)) return "the register " + u + " (r" + std::to_string(a.number) + ")";
  }
  if (u.size() >= 4 && u.size() <= 10 && u[0] == 'L' && u[1] != '0' &&
      std::all_of(u.begin() + 1, u.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      std::stoll(u.substr(1)) >= 101) {
    return "a label the compiler makes (" + u + ")";
  }
  return "";
}

Diagnostic at(const Program& p, Place place, Severity severity, std::string message, std::string hint) {
  Diagnostic d;
  d.file = p.path;
  d.severity = severity;
  d.line = place.line;
  d.column = place.column;
  d.source = textline(p.text, place.line);
  d.message = std::move(message);
  d.hint = std::move(hint);
  return d;
}

// A global or function whose name reaches the assembly text.
struct Named {
  std::string name;
  std::string kind;  // "global" or "function"
  Place place;
};

std::vector<Named> assemblynames(const Program& p) {
  std::vector<Named> all;
  for (const GlobalPlace& g : p.compiled.globalplaces) {
    all.push_back(Named{symbolname(p, g.symbol), "global", g.place});
  }
  std::map<int, bool> seen;
  for (const Definition& d : p.compiled.definitions) {
    if (d.macro || d.driver || seen[d.symbol] || symbolname(p, d.symbol).empty()) continue;
    seen[d.symbol] = true;
    all.push_back(Named{symbolname(p, d.symbol), "function", d.place});
  }
  std::sort(all.begin(), all.end(), [](const Named& a, const Named& b) {
    return a.place.line != b.place.line ? a.place.line < b.place.line : a.place.column < b.place.column;
  });
  return all;
}

void names(const Program& p, std::vector<Diagnostic>& out) {
  const char* hint =
      "rename it: the assembler compares names without regard to case and keeps its instructions, registers and "
      "the labels L101, L102, ... for itself";
  std::map<std::string, Named> first;  // by the name in upper case
  for (const Named& n : assemblynames(p)) {
    const std::string u = upper(n.name);
    if (const std::string what = kept(u); !what.empty()) {
      out.push_back(
          at(p, n.place, Severity::error, "the " + n.kind + " '" + n.name + "' has the name of " + what, hint));
    } else if (const auto f = first.find(u); f != first.end()) {
      out.push_back(at(p, n.place, Severity::error,
                       "the " + n.kind + " '" + n.name + "' and the " + f->second.kind + " '" + f->second.name +
                           "' (line " + std::to_string(f->second.place.line) +
                           ") differ only in case, and the assembler takes them for one name",
                       hint));
    } else {
      first.emplace(u, n);
    }
  }
}

void parameters(const Program& p, std::vector<Diagnostic>& out) {
  std::map<int, const Definition*> first;
  for (const Definition& d : p.compiled.definitions) {
    if (d.macro || d.driver) continue;
    const auto [f, fresh] = first.emplace(d.symbol, &d);
    if (fresh || f->second->params == d.params) continue;
    const std::string name = symbolname(p, d.symbol);
    out.push_back(
        at(p, d.place, Severity::error,
           "'" + name + "' has " + std::to_string(d.params) + " parameters here, but " +
               std::to_string(f->second->params) + " where it is first declared (line " +
               std::to_string(f->second->place.line) + ")",
           "give every declaration of " + name + " the same parameters: its calls pop as many as the first one says"));
  }
}

void calls(const Program& p, std::vector<Diagnostic>& out) {
  std::map<int, int> arity;
  for (const Definition& d : p.compiled.definitions) arity.emplace(d.symbol, d.params);
  for (const CallFact& c : p.compiled.facts.calls) {
    const auto a = arity.find(c.callee);
    if (a == arity.end() || static_cast<std::size_t>(a->second) == c.args) continue;
    const std::string name = symbolname(p, c.callee);
    out.push_back(at(p, c.place, Severity::warning,
                     "the call of '" + name + "' passes " + counted(static_cast<long long>(c.args), "argument", "arguments") +
                         ", but " + name + " takes " + counted(a->second, "parameter", "parameters"),
                     "pass every parameter: the arguments are not counted, and a missing one leaves its parameter with "
                     "whatever the stack held"));
  }
}

// The name of a function's local in a register.
std::string localname(const Program& p, int function, int reg) {
  if (const Definition* d = definitionof(p, function)) {
    for (const Local& l : d->locals) {
      if (l.reg == reg) return l.name;
    }
  }
  return joined("r", std::to_string(reg));
}

// The names a local of a function may have been meant as: the others of its function, and
// the program's globals.
std::string meant(const Program& p, int function, int reg, std::string_view fallback) {
  std::vector<std::string> locals;
  if (const Definition* d = definitionof(p, function)) {
    for (const Local& l : d->locals) {
      if (l.reg != reg) locals.push_back(l.name);
    }
  }
  const std::string name = localname(p, function, reg);
  const HintContext c{"", 0, "", name, nearnames(name, scope(p, locals)), fallback};
  return hintfor(c).value_or(std::string(fallback));
}

void unread(const Program& p, std::vector<Diagnostic>& out) {
  const char* hint = "a name's first use makes a new local: check it against the variable you meant";
  for (const UnreadLocal& u : p.compiled.facts.unread) {
    out.push_back(at(p, u.place, Severity::warning,
                     joined("'", localname(p, u.function, u.reg), "' is assigned but never read: a misspelt name?"),
                     meant(p, u.function, u.reg, hint)));
  }
  for (const UnsetLocal& u : p.compiled.facts.unset) {
    out.push_back(at(p, u.place, Severity::warning,
                     joined("'", localname(p, u.function, u.reg),
                            "' is read but never assigned: a misspelt name? It holds whatever its register held"),
                     meant(p, u.function, u.reg, hint)));
  }
}

// Functions whose value is used where they give none: one that never returns a value (at
// each call that uses it), one that can end without (at its header, once).
void values(const Program& p, std::vector<Diagnostic>& out) {
  const Facts& facts = p.compiled.facts;
  std::map<int, const CallFact*> firstuse;
  for (const CallFact& c : facts.calls) {
    const FunctionFact* f = functionfact(facts, c.callee);
    if (!c.used || f == nullptr || f->assembly || f->endless) continue;
    const std::string name = symbolname(p, c.callee);
    if (!f->value) {
      out.push_back(at(p, c.place, Severity::warning,
                       "the value of '" + name + "' is used, but " + name +
                           " returns no value: the call gives whatever retval held (0 at first)",
                       "end " + name + " with return and a value, or call it as a statement of its own"));
    } else if (f->novalue) {
      firstuse.emplace(c.callee, &c);
    }
  }
  for (const auto& [callee, use] : firstuse) {
    const std::string name = symbolname(p, callee);
    const Definition* d = definitionof(p, callee);
    out.push_back(at(p, d != nullptr ? d->place : use->place, Severity::warning,
                     "'" + name + "' can end without returning a value, but its value is used (line " +
                         std::to_string(use->place.line) + "): that path gives whatever retval held",
                     "end every path through " + name + " with return and a value"));
  }
}

// A recursion that has no way out: every path through the function calls into it again.
void recursion(const Program& p, std::vector<Diagnostic>& out) {
  for (const FunctionFact& f : p.compiled.facts.functions) {
    if (!f.endless) continue;
    const std::string name = symbolname(p, f.function);
    std::string through;
    for (std::size_t k = 1; k < f.cycle.size(); ++k) through += (k == 1 ? " through " : ", ") + symbolname(p, f.cycle[k]) + "()";
    const Definition* d = definitionof(p, f.function);
    out.push_back(at(p, d != nullptr ? d->place : Place{}, Severity::warning,
                     "every path through " + name + "() calls " + name + "() again" + through +
                         ": the recursion never ends, and the run ends in a stack overflow",
                     "give " + name + "() a case that returns without the call, such as if (n == 0) return 0 before it"));
  }
}

// Constant indexes outside a global array.
void indexes(const Program& p, std::vector<Diagnostic>& out) {
  for (const ConstantIndex& c : p.compiled.facts.indexes) {
    const std::string name = symbolname(p, c.array);
    const auto words = static_cast<long long>(p.compiled.symbols[static_cast<std::size_t>(c.array)].arity);
    out.push_back(at(p, c.place, Severity::warning,
                     "the index " + std::to_string(c.index) + " is outside '" + name + "', which has " +
                         counted(words, "element", "elements") + " (indexes 0 to " + std::to_string(words - 1) + ")",
                     "a store outside an array overwrites the global next to it: the last element of " + name + " is " +
                         name + "[" + std::to_string(words - 1) + "]"));
  }
}

void semicolons(const Program& p, std::vector<Diagnostic>& out) {
  for (const StraySemicolon& s : p.compiled.facts.semicolons) {
    out.push_back(at(p, s.place, Severity::warning, "the ';' ends nothing: a statement ends at the end of its line",
                     "remove the ';' (only while (...) ; takes one, as an empty body)"));
  }
}

// A declaration against its definition, and each call against the parameters.
void parametercounts(const Program& p, std::vector<Diagnostic>& out) {
  parameters(p, out);
  calls(p, out);
}

void mixed(const Program& p, std::vector<Diagnostic>& out) {
  for (const MixedLogic& m : p.compiled.facts.mixed) {
    out.push_back(at(p, m.place, Severity::warning,
                     "'&&' and '||' share one priority and group from the left: a || b && c is (a || b) && c",
                     "add parentheses to say which comes first: a || (b && c)"));
  }
}

void chained(const Program& p, std::vector<Diagnostic>& out) {
  for (const ChainedComparison& c : p.compiled.facts.chained) {
    out.push_back(at(p, c.place, Severity::warning,
                     "comparisons do not chain: a < b < c compares the 0 or 1 of a < b with c",
                     "write each comparison and join them: a < b && b < c"));
  }
}

void bom(const Program& p, std::vector<Diagnostic>& out) {
  if (!p.bom) return;
  out.push_back(at(p, Place{1, 0}, Severity::warning,
                   "the file begins with a UTF-8 byte-order mark, which vorn leaves out",
                   "save the file without it: compile itself stops at it with \"syntax\""));
}

// What the source's lines show of its indentation. A program that compiled gets a warning for
// each mistake that compile read without an error (a block left empty, a line at no open
// block's column, an else apart from its if); every program one for each line whose
// indentation holds a tab, mixes tabs and blanks, or runs past compile's 997 characters (up to
// the line at which compile stopped, whose diagnostic speaks of its own).
void layout(const Program& p, std::vector<Diagnostic>& out) {
  const int stopped = p.failed == Stage::compile ? builddiagnostic(p).line : 0;
  for (const IndentFinding& f : indentation(p.text, p.compiled.pieces)) {
    const bool always = f.kind == Indent::tab || f.kind == Indent::mixed || f.kind == Indent::longline;
    if ((always && (stopped == 0 || f.place.line < stopped)) || (!always && stopped == 0)) {
      out.push_back(at(p, f.place, Severity::warning, f.message, f.hint));
    }
  }
}

struct Checker {
  CheckRow row;
  void (*run)(const Program& p, std::vector<Diagnostic>& out);
  bool compiled;  // it reads what compile found, so it runs only on a source that compiled
};

// clang-format off
constexpr Checker checkers[] = {
  // name, what it finds; the check; whether it needs the compiled source
  {{"names the assembler keeps",
    "a global or function named as an instruction, a register or a label the compiler makes, or as another in "
    "another case (error)"}, names, true},
  {{"parameter counts",
    "a function declared with other parameters than its definition (error); a call with another count of "
    "arguments (warning)"}, parametercounts, true},
  {{"unused locals", "a local assigned but never read, or read but never assigned (warning)"}, unread, true},
  {{"&& mixed with ||", "&& and || in one expression without parentheses, which group from the left (warning)"},
    mixed, true},
  {{"chained comparisons", "a < b < c, which compares the 0 or 1 of a < b with c (warning)"}, chained, true},
  {{"values of functions",
    "a function's value used where it returns none, or where it may end without one (warning)"}, values, true},
  {{"endless recursion", "a function every path through which calls it again (warning)"}, recursion, true},
  {{"constant indexes", "a constant index outside a global array (warning)"}, indexes, true},
  {{"stray semicolons", "a ';' at a line's end after a complete statement (warning)"}, semicolons, true},
  {{"indentation",
    "a line at no open block's column, an else apart from its if, a block left empty, a tab in the indentation, "
    "a line past compile's 997 characters (warning)"}, layout, false},
  {{"a byte-order mark", "a source that begins with one, which vorn leaves out (warning)"}, bom, false},
};
// clang-format on

constexpr std::array<CheckRow, std::size(checkers)> rows = [] {
  std::array<CheckRow, std::size(checkers)> r{};
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = checkers[k].row;
  return r;
}();

}  // namespace

std::span<const CheckRow> checktable() { return rows; }

// A driver's definitions are a test's, placed in its own text: the checks judge the source's.
std::vector<Diagnostic> check(const Program& p) {
  std::vector<Diagnostic> out;
  if (p.kind != Kind::source) return out;
  // What needs no compiled source runs on any; the rest only when compile read it all. The
  // findings come in the order of the source (the byte-order mark's, at no column, first).
  for (const Checker& c : checkers) {
    if (!c.compiled || p.failed != Stage::compile) c.run(p, out);
  }
  std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return out;
}

Counts count(const std::vector<Diagnostic>& ds) {
  Counts c;
  for (const Diagnostic& d : ds) (d.severity == Severity::warning ? c.warnings : c.errors)++;
  return c;
}

}  // namespace toolchain
