#include "diagnose/facts.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "compiler/cells.hpp"
#include "compiler/lexer.hpp"
#include "compiler/symtab.hpp"
#include "build/fromcompiler.hpp"
#include "build/program.hpp"

namespace toolchain {

namespace {

using namespace compiler;

// The code of a node, 0 for an atom or nil.
int codeof(int t) { return t != nil && !isatom(t) && head(head(t)) == atOP ? tail(head(t)) : 0; }

bool islocalatom(int t) { return t != nil && isatom(t) && head(t) == atLOCAL; }

// The elements of a node after its code. A list pair whose element is nil (an empty
// statement) reads as an atom to isatom, so a list is followed to its nil end alone.
std::vector<int> elements(int t) {
  std::vector<int> out;
  for (int pair = tail(t); pair != nil; pair = tail(pair)) out.push_back(head(pair));
  return out;
}

// ---------------------------------------------------------------- names among the tokens

// The tokens the lexer read, found by the piece they stand in.
class Tokens {
 public:
  explicit Tokens(const std::vector<PieceStart>& starts) : starts_(starts) {
    for (std::size_t k = 0; k < record.tokens.size(); ++k) first_.emplace(record.tokens[k].piece, k);
  }

  // Where name stands as a token in the statement that begins at `statement` (a piece and a
  // column, as the compiler counts them), the nth time from there (from 0), followed by the
  // token `next` when it is not 0; the statement's own place when it is not there (a name in
  // a macro's body, expanded in its caller).
  Place nameat(compiler::Place statement, std::string_view name, int next, int nth) const {
    const auto f = first_.find(statement.line);
    if (f != first_.end()) {
      const auto& tokens = record.tokens;
      for (std::size_t k = f->second; k < tokens.size() && tokens[k].piece == statement.line; ++k) {
        const RawToken& t = tokens[k];
        if (t.column < statement.column || t.text != name) continue;
        if (next != 0 && (k + 1 >= tokens.size() || tokens[k + 1].code != next)) continue;
        if (nth-- == 0) return textplace(starts_, t.piece, t.column);
      }
    }
    return textplace(starts_, statement.line, statement.column);
  }

  // The token after the nth name followed by '[' in the statement: an element's index.
  Place indexat(compiler::Place statement, std::string_view name, int nth) const {
    const Place at = nameat(statement, name, tkLBRACKET, nth);
    const auto f = first_.find(statement.line);
    if (f == first_.end()) return at;
    const auto& tokens = record.tokens;
    for (std::size_t k = f->second; k + 2 < tokens.size() && tokens[k].piece == statement.line; ++k) {
      if (textplace(starts_, tokens[k].piece, tokens[k].column) == at) {
        return textplace(starts_, tokens[k + 2].piece, tokens[k + 2].column);
      }
    }
    return at;
  }

  Place text(compiler::Place p) const { return textplace(starts_, p.line, p.column); }

 private:
  const std::vector<PieceStart>& starts_;
  std::map<int, std::size_t> first_;  // each piece's first token
};

// ---------------------------------------------------------------- one function's tree

// A name of a statement, counted so that the second call of f in one statement is the
// second f among its tokens.
using Occurrence = std::pair<std::pair<int, std::size_t>, std::string>;

// One function's tree walked for its calls, its indexes and the use of its locals.
struct Walk {
  const Tokens& tokens;
  Facts& facts;
  const std::set<int>& macros;
  const compiler::Definition& definition;
  std::map<int, compiler::Place> assigned;  // each local assigned, at its first assignment's statement
  std::map<int, compiler::Place> read;      // each local read, at its first reading's statement
  std::map<Occurrence, int> seen;
  bool hasasm = false;

  std::string localname(int reg) const {
    for (const compiler::Local& l : definition.locals) {
      if (l.reg == reg) return l.name;
    }
    return "";
  }

  // The nth occurrence of a name in the statement, counted as the walk meets it.
  int nth(compiler::Place at, const std::string& name) {
    return seen[Occurrence{{at.line, at.column}, name}]++;
  }

  void statement(int t, compiler::Place at) {
    if (t == nil) return;
    if (const compiler::Place p = placeof(t); p.line != 0) at = p;
    switch (codeof(t)) {
      case tkDO:
        for (const int s : elements(t)) statement(s, at);
        return;
      case tkIF:
      case tkWHILE:
      case tkELSE: {
        const std::vector<int> e = elements(t);
        expression(e.at(0), at);
        for (std::size_t k = 1; k < e.size(); ++k) statement(e[k], at);
        return;
      }
      case tkCALL: call(t, at, false); return;
      default: expression(t, at);
    }
  }

  void expression(int t, compiler::Place at) {
    if (t == nil) return;
    if (isatom(t)) {
      if (islocalatom(t)) read.emplace(tail(t), at);
      return;
    }
    const int code = codeof(t);
    if (code == tkCALL) {
      call(t, at, true);
      return;
    }
    std::vector<int> e = elements(t);
    if (code == tkEQ && !e.empty() && islocalatom(e[0])) {
      assigned.emplace(tail(e[0]), at);
      e.erase(e.begin());  // the target is no reading of it
    }
    if (code == tkVEC) index(t, at);
    for (const int x : e) expression(x, at);
  }

  void call(int t, compiler::Place at, bool used) {
    const int callee = tail(second(t));
    const std::string name(symname(callee));
    if (name == "asm") {
      hasasm = true;
      return;
    }
    std::size_t args = 0;
    for (const int a : elements(tail(t))) {  // the elements after the callee
      ++args;
      // A macro's body works on the variables it is given, and may assign them.
      if (macros.count(callee) && islocalatom(a)) assigned.emplace(tail(a), at);
      expression(a, at);
    }
    facts.calls.push_back(CallFact{callee, args, tokens.nameat(at, name, tkLPAREN, nth(at, name)), used});
  }

  // An element of a global array at a constant index (a number, a constant, or one negated).
  void index(int t, compiler::Place at) {
    const int array = second(t);
    int i = third(t);
    if (array == nil || !isatom(array) || head(array) != atGNAME || symtype(tail(array)) != symARRAY) return;
    const std::string name(symname(tail(array)));
    const int n = nth(at, name + "[");
    bool negated = false;
    if (codeof(i) == tkMINUS && tail(tail(i)) == nil) {
      negated = true;
      i = second(i);
    }
    if (i == nil || !isatom(i) || head(i) != atNUM) return;
    const std::int64_t value = negated ? -static_cast<std::int64_t>(tail(i)) : tail(i);
    if (value >= 0 && value < symarity(tail(array))) return;
    facts.indexes.push_back(
        ConstantIndex{tail(array), static_cast<std::int32_t>(value), tokens.indexat(at, name, n)});
  }

  // The locals' findings, each at its name in the statement.
  void locals(int function) {
    for (const auto& [reg, place] : assigned) {
      if (!read.count(reg)) facts.unread.push_back(UnreadLocal{function, reg, tokens.nameat(place, localname(reg), 0, 0)});
    }
    // A parameter is assigned by its caller.
    for (const auto& [reg, place] : read) {
      if (!assigned.count(reg) && reg > definition.params) {
        facts.unset.push_back(UnsetLocal{function, reg, tokens.nameat(place, localname(reg), 0, 0)});
      }
    }
  }
};

// ---------------------------------------------------------------- how a function ends

// Whether a while's condition is a number other than 0: the loop ends only by a return.
bool forever(int condition) { return isatom(condition) && head(condition) == atNUM && tail(condition) != 0; }

// What the paths through a statement do: fall through to the next, or leave the function
// by a return with a value or without one.
struct Ends {
  bool fall = false;
  bool bare = false;  // a return without a value
};

Ends ends(int t) {
  if (t == nil) return {true, false};
  const std::vector<int> e = elements(t);
  switch (codeof(t)) {
    case tkDO: {
      Ends all{true, false};
      for (const int s : e) {
        if (!all.fall) break;
        const Ends one = ends(s);
        all = Ends{one.fall, all.bare || one.bare};
      }
      return all;
    }
    case tkRETURN: return {false, e.empty() || e[0] == nil};
    case tkIF: return {true, ends(e.at(1)).bare};
    case tkELSE: {
      const Ends a = ends(e.at(1));
      const Ends b = ends(e.at(2));
      return {a.fall || b.fall, a.bare || b.bare};
    }
    case tkWHILE: return {!forever(e.at(0)), ends(e.at(1)).bare};
    default: return {true, false};
  }
}

// Whether any return of the tree gives a value.
bool returnsvalue(int t) {
  if (t == nil || isatom(t)) return false;
  const std::vector<int> e = elements(t);
  if (codeof(t) == tkRETURN) return !e.empty() && e[0] != nil;
  return std::any_of(e.begin(), e.end(), returnsvalue);
}

// The paths through a statement when a call of any function of `endless` never comes back:
// whether one falls through, or returns, without such a call.
struct Ways {
  bool fall = false;
  bool leave = false;
};

class Recursion {
 public:
  explicit Recursion(const std::set<int>& endless) : endless_(endless) {}

  // Whether evaluating the expression always calls a function of the set: a call's
  // arguments are evaluated before it, the right operand of && and || only sometimes.
  bool cuts(int t) const {
    if (t == nil || isatom(t)) return false;
    const int code = codeof(t);
    const std::vector<int> e = elements(t);
    if (code == tkCALL && endless_.count(tail(e.at(0)))) return true;
    if (code == tkANDAND || code == tkOROR) return cuts(e.at(0));
    return std::any_of(e.begin(), e.end(), [this](int x) { return cuts(x); });
  }

  Ways ways(int t) const {
    if (t == nil) return {true, false};
    const std::vector<int> e = elements(t);
    switch (codeof(t)) {
      case tkDO: {
        Ways all{true, false};
        for (const int s : e) {
          if (!all.fall) break;
          const Ways one = ways(s);
          all = Ways{one.fall, all.leave || one.leave};
        }
        return all;
      }
      case tkRETURN: return {false, e.empty() || !cuts(e[0])};
      case tkIF:
        if (cuts(e.at(0))) return {};
        return {true, ways(e.at(1)).leave};
      case tkELSE: {
        if (cuts(e.at(0))) return {};
        const Ways a = ways(e.at(1));
        const Ways b = ways(e.at(2));
        return {a.fall || b.fall, a.leave || b.leave};
      }
      case tkWHILE:
        if (cuts(e.at(0))) return {};
        return {!forever(e.at(0)), ways(e.at(1)).leave};
      default: return {!cuts(t), false};
    }
  }

 private:
  const std::set<int>& endless_;
};

// The functions the tree calls.
void callees(int t, std::set<int>& out) {
  if (t == nil || isatom(t)) return;
  const std::vector<int> e = elements(t);
  if (codeof(t) == tkCALL) out.insert(tail(e.at(0)));
  for (const int x : e) callees(x, out);
}

int bodyof(int function) { return third(symref(function)); }

// The functions that never return: at first every function with a body, then, until nothing
// changes, those of them with a path that returns without calling one still in the set. Of
// these, the endless ones are those that reach themselves through calls within the set (a
// function that calls an endless one is not endless itself).
void recursions(std::vector<FunctionFact>& functions) {
  std::set<int> never;
  for (const FunctionFact& f : functions) {
    if (!f.assembly) never.insert(f.function);
  }
  for (bool changed = true; changed;) {
    changed = false;
    const Recursion r(never);
    for (auto i = never.begin(); i != never.end();) {
      const Ways w = r.ways(bodyof(*i));
      if (w.fall || w.leave) {
        i = never.erase(i);
        changed = true;
      } else {
        ++i;
      }
    }
  }
  for (FunctionFact& f : functions) {
    if (!never.count(f.function)) continue;
    // The shortest way back to f through the set, breadth first.
    std::map<int, int> from{{f.function, 0}};
    std::vector<int> queue{f.function};
    for (std::size_t k = 0; k < queue.size() && f.cycle.empty(); ++k) {
      std::set<int> next;
      callees(bodyof(queue[k]), next);
      for (const int g : next) {
        if (!never.count(g)) continue;
        if (g == f.function) {
          for (int h = queue[k]; h != 0; h = from[h]) f.cycle.insert(f.cycle.begin(), h);
          break;
        }
        if (from.emplace(g, queue[k]).second) queue.push_back(g);
      }
    }
    f.endless = !f.cycle.empty();
  }
}

// ---------------------------------------------------------------- the tokens alone

// && and || at one depth of parentheses in one expression: they share one priority and
// group from the left, which a reader of other languages does not expect. And comparisons
// in a chain at one depth without && or || between them: a < b < c compares a 0 or 1. Read
// from the tokens the compiler kept as it read the source.
void mixedlogic(const std::vector<PieceStart>& starts, Facts& facts) {
  struct Level {
    bool andand = false;
    bool oror = false;
    bool compared = false;  // a comparison since the last && or ||
  };
  std::vector<Level> levels(1);
  int line = -1;
  for (const RawToken& t : record.tokens) {
    const int token = t.code;
    if (t.piece != line) {
      line = t.piece;
      levels.assign(1, Level{});  // a statement ends at its line
    }
    if (token == tkLPAREN || token == tkLBRACKET) {
      levels.emplace_back();
    } else if ((token == tkRPAREN || token == tkRBRACKET) && levels.size() > 1) {
      levels.pop_back();
    } else if (token == tkCOMMA) {
      levels.back() = Level{};
    } else if (token == tkEQ) {
      levels.back() = Level{};  // an assignment's value is an expression of its own
    } else if (token == tkLT || token == tkLE || token == tkGT || token == tkGE || token == tkEQEQ || token == tkNE) {
      Level& l = levels.back();
      if (l.compared) facts.chained.push_back(ChainedComparison{textplace(starts, t.piece, t.column)});
      l.compared = true;
    } else if (token == tkANDAND || token == tkOROR) {
      Level& l = levels.back();
      l.compared = false;
      const bool other = token == tkANDAND ? l.oror : l.andand;
      (token == tkANDAND ? l.andand : l.oror) = true;
      if (other) {
        facts.mixed.push_back(MixedLogic{textplace(starts, t.piece, t.column)});
        l = Level{token == tkANDAND, token == tkOROR, false};  // once for each meeting
      }
    }
  }
}

// A ';' of the source that ends its line after a statement that was complete: not the body
// of while (...), if (...) or else, which the ';' makes empty, and not a line of its own (a
// ';' between two statements on one line is what joins them).
void semicolons(const std::vector<PieceStart>& starts, Facts& facts) {
  const auto& tokens = record.tokens;
  std::size_t first = 0;  // the first token of the current piece
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (k > 0 && tokens[k].piece != tokens[k - 1].piece) first = k;
    const bool last = k + 1 == tokens.size() || tokens[k + 1].piece != tokens[k].piece;
    if (tokens[k].code != tkSEMI || k == first || !last) continue;
    const int before = tokens[k - 1].code;
    if (before == tkELSE || before == tkSEMI) continue;
    // The ')' that closes the condition right after if or while.
    bool body = false;
    if (before == tkRPAREN) {
      std::size_t open = first;
      if (tokens[open].code == tkELSE && open + 1 < k) ++open;
      if ((tokens[open].code == tkIF || tokens[open].code == tkWHILE) && open + 1 < k &&
          tokens[open + 1].code == tkLPAREN) {
        int depth = 0;
        for (std::size_t j = open + 1; j < k; ++j) {
          depth += tokens[j].code == tkLPAREN ? 1 : tokens[j].code == tkRPAREN ? -1 : 0;
          if (depth == 0) {
            body = j + 1 == k;
            break;
          }
        }
      }
    }
    if (!body) facts.semicolons.push_back(StraySemicolon{textplace(starts, tokens[k].piece, tokens[k].column)});
  }
}

bool before(const Place& a, const Place& b) { return a.line != b.line ? a.line < b.line : a.column < b.column; }

// The lines of the source's own main when a driver's main replaced it: from its header up to
// the next thing the source declares after it. Nothing ({0, -1}) without a driver.
std::pair<int, int> droppedmain(bool driven) {
  std::pair<int, int> lines{0, -1};
  if (!driven) return lines;
  // The parser forgets the source's main once it is read: its symbol keeps no name.
  for (const compiler::Definition& d : record.definitions) {
    if (!d.driver && !d.macro && symname(d.symbol).empty()) lines = {d.place.line, std::numeric_limits<int>::max()};
  }
  const auto after = [&](int line) {
    if (line > lines.first && line <= lines.second) lines.second = line - 1;
  };
  for (const compiler::Definition& d : record.definitions) {
    if (!d.driver) after(d.place.line);
  }
  for (const compiler::GlobalPlace& g : record.globals) after(g.place.line);
  return lines;
}

}  // namespace

Facts collectfacts(const std::vector<PieceStart>& pieces, bool driven) {
  Facts facts;
  const Tokens tokens(pieces);
  std::set<int> seen;
  std::set<int> macros;
  for (const compiler::Definition& d : record.definitions) {
    if (d.macro) macros.insert(d.symbol);
  }
  // The latest definition of each function is its code; macros are expanded in their callers.
  // A driver's definitions are the test's, not the source's, and its main hides the source's.
  for (auto d = record.definitions.rbegin(); d != record.definitions.rend(); ++d) {
    if (d->macro || !d->body || !seen.insert(d->symbol).second || d->driver) continue;
    Walk w{tokens, facts, macros, *d, {}, {}, {}, false};
    w.statement(bodyof(d->symbol), d->place);
    const int body = bodyof(d->symbol);
    const Ends e = ends(body);
    facts.functions.push_back(FunctionFact{d->symbol, w.hasasm, returnsvalue(body), e.fall || e.bare, false, {}});
    if (!w.hasasm) w.locals(d->symbol);  // inline assembly may read any register
  }
  recursions(facts.functions);
  std::stable_sort(facts.calls.begin(), facts.calls.end(),
                   [](const CallFact& a, const CallFact& b) { return before(a.place, b.place); });
  std::sort(facts.functions.begin(), facts.functions.end(),
            [](const FunctionFact& a, const FunctionFact& b) { return a.function < b.function; });
  mixedlogic(pieces, facts);
  semicolons(pieces, facts);
  const auto [first, last] = droppedmain(driven);
  const auto dropped = [first = first, last = last](const auto& fact) {
    return fact.place.line >= first && fact.place.line <= last;
  };
  std::erase_if(facts.mixed, dropped);
  std::erase_if(facts.chained, dropped);
  std::erase_if(facts.semicolons, dropped);
  return facts;
}

const FunctionFact* functionfact(const Facts& f, int function) {
  const auto i = std::lower_bound(f.functions.begin(), f.functions.end(), function,
                                  [](const FunctionFact& a, int b) { return a.function < b; });
  return i != f.functions.end() && i->function == function ? &*i : nullptr;
}

}  // namespace toolchain
