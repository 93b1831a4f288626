#include "cells.hpp"

#include <algorithm>
#include <string>

#include "lexer.hpp"
#include "messages.hpp"
#include "output.hpp"
#include "symtab.hpp"

namespace compiler {

std::array<std::int32_t, cellWords> cells;
int freecell;  // index of the next cell to hand out

namespace {

std::string pool;  // the string literals, each followed by a NUL

// Appends an atom's printed form and its blank to the line; false once it is full.
bool printatom(std::int32_t kind, std::int32_t value) {
  bool room = true;
  switch (kind) {
    case atNIL: room = put("NIL"); break;
    case atOP: room = put(tokentext(value)); break;
    case atNUM: room = put(value); break;
    case atLOCAL: room = put("#") && put(value); break;
    case atGNAME: room = put(symname(value)); break;
    case atSTRING: room = put("\"") && put(poolstring(value)) && put("\""); break;
    default: break;
  }
  return room && put(" ");
}

// Appends a tree's printed form to the line; false once it is full. Every list that is open
// has put its "(" on the line, so the recursion goes no deeper than the line is wide.
bool printlist(int tree) {
  if (tree == nil) return true;
  if (isatom(tree)) return printatom(head(tree), tail(tree));
  if (!put("(")) return false;
  for (int pair = tree; pair != nil; pair = tail(pair)) {
    if (!printlist(head(pair))) return false;
  }
  return put(")");
}

}  // namespace

void celloverflow() { errexit(msgOutOfCells); }

int addstring(std::string_view text) {
  const int offset = static_cast<int>(pool.size());
  pool.append(text);
  pool.push_back('\0');
  return offset;
}

std::string_view poolstring(int offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= pool.size()) return {};
  return std::string_view(pool.c_str() + offset);
}

void printtree(int tree) { printlist(tree); }

void resetcells() {
  // Only the words below the free index were ever written; clearing no more keeps a first
  // run from touching (and faulting in) the whole store.
  std::fill_n(cells.begin(), std::min(freecell, cellWords), 0);
  freecell = firstCell;
  pool.clear();
}

}  // namespace compiler
