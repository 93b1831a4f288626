/*
 * Compiles the reference for the sake of the symbol table it leaves behind, then writes a new
 * source from that table with the same names and shapes but bodies that return 0. The table is
 * shared compiler state, so the compile must come first and its entries be read before anything
 * else compiles.
 */
#include "stub.hpp"

#include <set>

#include "compiler/symtab.hpp"
#include "stages.hpp"

using namespace compiler;

namespace grader {

namespace {

// The globals' names, which no parameter of the stub may take.
std::set<std::string> globalnames() {
  std::set<std::string> names;
  for (int i = 1; i <= nglobal; ++i) names.insert(std::string(symname(i)));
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
  if (toolchain::compiletext(reference).status != 0) return std::nullopt;
  const std::set<std::string> taken = globalnames();
  std::string out;
  bool main = false;
  for (int i = 1; i <= nglobal; ++i) {
    const std::string name(symname(i));
    switch (symtype(i)) {
      case symSCALAR: out += name + "\n"; break;
      case symARRAY: out += name + "[" + std::to_string(symarity(i)) + "]\n"; break;
      case symCONST: out += "def " + name + " " + std::to_string(symref(i)) + "\n"; break;
      // A function gcd of two parameters becomes "gcd(_p1, _p2)" with "return 0" below it, so
      // calls with two arguments still fit.
      case symFUNC: out += name + parameters(symarity(i), taken) + "\n  return 0\n"; break;
      case symMACRO: out += "def " + name + parameters(symarity(i), taken) + " return 0\n"; break;
      default: break;
    }
    main = main || (name == "main" && symtype(i) == symFUNC);
  }
  if (!main) out += "main()\n  return 0\n";
  return out;
}

}  // namespace grader
