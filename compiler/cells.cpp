#include "cells.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "lexer.hpp"
#include "output.hpp"
#include "symtab.hpp"

namespace compiler {

std::array<std::int32_t, cellWords> cells;
int freecell;  // index of the next cell to hand out

namespace {

std::string pool;  // the string literals, each followed by a NUL

// Appends piece to text, cut where text reaches width characters; false once it has.
bool putpiece(std::string& text, std::string_view piece, std::size_t width) {
  const std::size_t room = width > text.size() ? width - text.size() : 0;
  text.append(piece.substr(0, room));
  return piece.size() < room;
}

// An atom's printed form and its blank, as putpiece appends them.
bool printatom(std::int32_t kind, std::int32_t value, std::string& text, std::size_t width) {
  std::array<char, 12> digits;  // "#" and "-2147483648"
  std::string_view piece;       // the last piece before the blank
  switch (kind) {
    case atNIL:
      piece = "NIL";
      break;
    case atOP:
      piece = tokentext(value);
      break;
    case atNUM:
    case atLOCAL: {
      char* first = digits.data();
      if (kind == atLOCAL) *first++ = '#';
      const char* end = std::to_chars(first, digits.data() + digits.size(), value).ptr;
      piece = std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
      break;
    }
    case atGNAME:
      piece = symname(value);
      break;
    case atSTRING:
      if (!putpiece(text, "\"", width) || !putpiece(text, poolstring(value), width)) return false;
      piece = "\"";
      break;
    default:
      break;
  }
  return putpiece(text, piece, width) && putpiece(text, " ", width);
}

// A tree's printed form, as putpiece appends it. Every list that is open has put its "("
// in text, so the recursion goes no deeper than width.
bool printlist(int tree, std::string& text, std::size_t width) {
  if (tree == nil) return true;
  if (isatom(tree)) return printatom(head(tree), tail(tree), text, width);
  if (!putpiece(text, "(", width)) return false;
  for (int pair = tree; pair != nil; pair = tail(pair)) {
    if (!printlist(head(pair), text, width)) return false;
  }
  return putpiece(text, ")", width);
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

void printtree(int tree, std::string& text, std::size_t width) { printlist(tree, text, width); }

void resetcells() {
  // Only the words below the free index were ever written; clearing no more keeps a first
  // run from touching (and faulting in) the whole store.
  std::fill_n(cells.begin(), std::min(freecell, cellWords), 0);
  freecell = firstCell;
  pool.clear();
}

}  // namespace compiler
