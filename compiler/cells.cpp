#include "cells.hpp"

#include <algorithm>

#include "lexer.hpp"
#include "output.hpp"
#include "symtab.hpp"

namespace compiler {

std::array<std::int32_t, cellWords> cells;
int freecell;  // index of the next cell to hand out

namespace {

std::string pool;  // the string literals, each followed by a NUL

// Appends an atom's printed form and its blank to the line, as put does.
bool printatom(std::int32_t kind, std::int32_t value, std::size_t width) {
  bool room = true;
  switch (kind) {
    case atNIL:
      room = put("NIL", width);
      break;
    case atOP:
      room = put(tokentext(value), width);
      break;
    case atNUM:
      room = put(value, width);
      break;
    case atLOCAL:
      room = put("#", width) && put(value, width);
      break;
    case atGNAME:
      room = put(symname(value), width);
      break;
    case atSTRING:
      room = put("\"", width) && put(poolstring(value), width) && put("\"", width);
      break;
    default:
      break;
  }
  return room && put(" ", width);
}

// Appends a tree's printed form to the line, as put does. Every list that is open has put
// its "(" on the line, so the recursion goes no deeper than width.
bool printlist(int tree, std::size_t width) {
  if (tree == nil) return true;
  if (isatom(tree)) return printatom(head(tree), tail(tree), width);
  if (!put("(", width)) return false;
  for (int pair = tree; pair != nil; pair = tail(pair)) {
    if (!printlist(head(pair), width)) return false;
  }
  return put(")", width);
}

}  // namespace

void celloverflow() { errexit("out of memory cell"); }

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

void printtree(int tree, std::size_t width) { printlist(tree, width); }

void resetcells() {
  // Only the words below the free index were ever written; clearing no more keeps a first
  // run from touching (and faulting in) the whole store.
  std::fill_n(cells.begin(), std::min(freecell, cellWords), 0);
  freecell = firstCell;
  pool.clear();
}

}  // namespace compiler
