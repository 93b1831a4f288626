#include "stub.hpp"

#include <set>

#include "build/stages.hpp"

namespace grader {

namespace {

using toolchain::Symbol;
using toolchain::SymbolKind;

// The globals' names, which no parameter of the stub may take.
std::set<std::string> globalnames(const std::vector<Symbol>& symbols) {
  std::set<std::string> names;
  for (const Symbol& s : symbols) names.insert(s.name);
  return names;
}

// "(p1, p2)" for a definition of `count` parameters, named apart from every global.
std::string parameters(int count, const std::set<std::string>& taken) {
  // With a global named _p2 and two parameters, the base grows to "_p_" and the list becomes
  // "(_p_1, _p_2)".
  std::string base = "_p";
  while (true) {
    bool clash = false;
    for (int k = 1; k <= count && !clash; ++k) clash = taken.count(base + std::to_string(k)) > 0;
    if (!clash) break;
    base += "_";
  }
  std::string list = "(";
  for (int k = 1; k <= count; ++k) list += (k > 1 ? ", " : "") + base + std::to_string(k);
  return list + ")";
}

}  // namespace

std::optional<std::string> stubsource(std::string_view reference) {
  const toolchain::Compiled c = toolchain::compiletext(reference);
  if (c.status != 0) return std::nullopt;
  const std::vector<Symbol> symbols(c.symbols.begin() + 1, c.symbols.end());
  const std::set<std::string> taken = globalnames(symbols);
  std::string out;
  bool main = false;
  for (const Symbol& s : symbols) {
    const std::string& name = s.name;
    switch (s.kind) {
      case SymbolKind::scalar: out += name + "\n"; break;
      case SymbolKind::array: out += name + "[" + std::to_string(s.arity) + "]\n"; break;
      case SymbolKind::constant: out += "def " + name + " " + std::to_string(s.value) + "\n"; break;
      case SymbolKind::function: out += name + parameters(s.arity, taken) + "\n  return 0\n"; break;
      case SymbolKind::macro: out += "def " + name + parameters(s.arity, taken) + " return 0\n"; break;
      case SymbolKind::none: break;
    }
    main = main || (name == "main" && s.kind == SymbolKind::function);
  }
  if (!main) out += "main()\n  return 0\n";
  return out;
}

}  // namespace grader
