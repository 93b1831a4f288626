#include "diagnose/facts.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "compiler/cells.hpp"
#include "compiler/lexer.hpp"
#include "compiler/symtab.hpp"
#include "exit.hpp"
#include "build/fromcompiler.hpp"
#include "build/program.hpp"
#include "text/lines.hpp"
#include "text/memfile.hpp"

namespace toolchain {

namespace {

using namespace compiler;

// The code of a node, 0 for an atom or nil.
int codeof(int t) { return t != nil && !isatom(t) && head(head(t)) == atOP ? tail(head(t)) : 0; }

bool islocalatom(int t) { return t != nil && isatom(t) && head(t) == atLOCAL; }

// One function's tree walked for its calls and the use of its locals.
struct Walk {
  Facts& facts;
  const std::set<int>& macros;
  std::map<int, Place> assigned;  // each local assigned, at its first assignment
  std::map<int, Place> read;      // each local read, at its first reading
  bool hasasm = false;

  void tree(int t, Place at) {
    if (t == nil) return;
    if (isatom(t)) {
      if (islocalatom(t)) read.emplace(tail(t), at);
      return;
    }
    if (const Place p = placefrom(placeof(t)); p.line != 0) at = p;
    const int code = codeof(t);
    if (code == tkCALL) call(t, at);
    int first = tail(t);  // the elements after the code
    if (code == tkEQ && islocalatom(second(t))) {
      assigned.emplace(tail(second(t)), at);
      first = tail(first);  // the target is no reading of it
    }
    for (int pair = first; pair != nil && !isatom(pair); pair = tail(pair)) tree(head(pair), at);
  }

  void call(int t, Place at) {
    const int callee = tail(second(t));
    if (symname(callee) == "asm") {
      hasasm = true;
      return;
    }
    std::size_t args = 0;
    for (int pair = tail(tail(t)); pair != nil && !isatom(pair); pair = tail(pair)) {
      ++args;
      // A macro's body works on the variables it is given, and may assign them.
      if (macros.count(callee) && islocalatom(head(pair))) assigned.emplace(tail(head(pair)), at);
    }
    facts.calls.push_back(CallFact{callee, args, at});
  }
};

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
  std::set<int> seen;
  std::set<int> macros;
  for (const compiler::Definition& d : record.definitions) {
    if (d.macro) macros.insert(d.symbol);
  }
  // The latest definition of each function is its code; macros are expanded in their callers.
  // A driver's definitions are the test's, not the source's, and its main hides the source's.
  for (auto d = record.definitions.rbegin(); d != record.definitions.rend(); ++d) {
    if (d->macro || !d->body || !seen.insert(d->symbol).second || d->driver) continue;
    Walk w{facts, macros, {}, {}, false};
    w.tree(third(symref(d->symbol)), placefrom(d->place));
    if (w.hasasm) continue;  // inline assembly may read any register
    for (const auto& [reg, place] : w.assigned) {
      if (!w.read.count(reg)) facts.unread.push_back(UnreadLocal{d->symbol, reg, place});
    }
    // A parameter is assigned by its caller.
    std::set<int> params;
    for (std::size_t i = 0; i < d->locals.size() && i < static_cast<std::size_t>(d->params); ++i) {
      params.insert(d->locals[i].reg);
    }
    for (const auto& [reg, place] : w.read) {
      if (!w.assigned.count(reg) && !params.count(reg)) facts.unset.push_back(UnsetLocal{d->symbol, reg, place});
    }
  }
  std::sort(facts.calls.begin(), facts.calls.end(),
            [](const CallFact& a, const CallFact& b) { return a.place.line < b.place.line; });
  mixedlogic(pieces, facts);
  const auto [first, last] = droppedmain(driven);
  const auto dropped = [first = first, last = last](const auto& fact) {
    return fact.place.line >= first && fact.place.line <= last;
  };
  std::erase_if(facts.mixed, dropped);
  std::erase_if(facts.chained, dropped);
  return facts;
}

}  // namespace toolchain
