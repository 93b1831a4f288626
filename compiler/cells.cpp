#include "cells.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "lexer.hpp"
#include "output.hpp"
#include "symtab.hpp"

namespace {

std::array<std::int32_t, cellWords> cells;
int freecell;      // index of the next cell to hand out
std::string pool;  // the string literals, each followed by a NUL

constexpr int cellLimit = cellWords - 2;  // the free index may not reach it

// Any index reads a word: outside the store it reads 0, like nil.
std::int32_t word(int i) {
  if (i < 0 || i >= cellWords) return 0;
  return cells[static_cast<std::size_t>(i)];
}

// Hands each piece of a tree's printed form to out.
template <typename Out>
void printtree(int tree, Out& out) {
  if (tree == nil) return;
  if (isatom(tree)) {
    const std::int32_t value = tail(tree);
    switch (head(tree)) {
      case atNIL:
        out("NIL");
        break;
      case atOP:
        out(tokentext(value));
        break;
      case atNUM:
      case atLOCAL: {
        std::array<char, 16> digits{};
        char* first = digits.data();
        if (head(tree) == atLOCAL) *first++ = '#';
        const char* end = std::to_chars(first, digits.data() + digits.size(), value).ptr;
        out(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
        break;
      }
      case atGNAME:
        out(symname(value));
        break;
      case atSTRING:
        out("\"");
        out(poolstring(value));
        out("\"");
        break;
      default:
        break;
    }
    out(" ");
    return;
  }
  out("(");
  for (int pair = tree; pair != nil; pair = tail(pair)) printtree(head(pair), out);
  out(")");
}

}  // namespace

int newcell(std::int32_t h, std::int32_t t) {
  const int result = freecell;
  freecell += 2;
  if (freecell >= cellLimit) errexit("out of memory cell");
  cells[static_cast<std::size_t>(result)] = h;
  cells[static_cast<std::size_t>(result) + 1] = t;
  return result;
}

int mkatom(int kind, std::int32_t value) { return newcell(kind, value); }

int cons(int element, int rest) { return newcell(element, rest); }

int list1(int element) { return newcell(element, nil); }

std::int32_t head(int i) { return word(i); }

std::int32_t tail(int i) { return i < 0 || i >= cellWords - 1 ? 0 : word(i + 1); }

std::int32_t second(int i) { return head(tail(i)); }

std::int32_t third(int i) { return head(tail(tail(i))); }

bool isatom(int i) { return head(i) < firstCell; }

bool isatomof(int i, int kind, std::int32_t value) { return head(i) == kind && tail(i) == value; }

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

void prtree(int tree) {
  auto out = [](std::string_view piece) { emittext(piece); };
  printtree(tree, out);
}

void treetext(int tree, std::string& text) {
  auto out = [&text](std::string_view piece) { text.append(piece); };
  printtree(tree, out);
}

void resetcells() {
  // Only the words below the free index were ever written; clearing no more keeps a first
  // run from touching (and faulting in) the whole store.
  std::fill_n(cells.begin(), std::min(freecell, cellWords), 0);
  freecell = firstCell;
  pool.clear();
}
