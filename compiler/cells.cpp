#include "cells.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "lexer.hpp"
#include "output.hpp"
#include "symtab.hpp"

namespace compiler {

std::array<std::int32_t, cellWords> cells;
int freecell;  // index of the next cell to hand out

namespace {

std::string pool;  // the string literals, each followed by a NUL

// Hands each piece of an atom's printed form, and its blank, to out.
template <typename Out>
void printatom(std::int32_t kind, std::int32_t value, Out& out) {
  switch (kind) {
    case atNIL:
      out("NIL");
      break;
    case atOP:
      out(tokentext(value));
      break;
    case atNUM:
    case atLOCAL: {
      std::array<char, 16> digits;
      char* first = digits.data();
      if (kind == atLOCAL) *first++ = '#';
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
}

// Hands each piece of a tree's printed form to out.
template <typename Out>
void printtree(int tree, Out& out) {
  if (tree == nil) return;
  if (isatom(tree)) {
    printatom(head(tree), tail(tree), out);
    return;
  }
  out("(");
  for (int pair = tree; pair != nil; pair = tail(pair)) printtree(head(pair), out);
  out(")");
}

// The printer's outputs: pieces through emit, or appended to a string.
struct EmitOut {
  void operator()(std::string_view piece) const { emittext(piece); }
};

struct StringOut {
  std::string& text;
  void operator()(std::string_view piece) const { text.append(piece); }
};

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

void prtree(int tree) {
  EmitOut out;
  printtree(tree, out);
}

void treetext(int tree, std::string& text) {
  StringOut out{text};
  printtree(tree, out);
}

namespace {

// The pieces of a printed form copied into a buffer up to its end.
struct PrefixOut {
  char* out;
  char* end;
  void operator()(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), static_cast<std::size_t>(end - out));
    for (std::size_t k = 0; k < n; ++k) out[k] = piece[k];  // pieces are a few characters
    out += n;
  }
};

// Room enough for any atom but a string, with the whole name array or token text copied
// at once.
constexpr std::size_t roomyAtom = 40;
static_assert(roomyAtom >= sizeof(SymbolRecord::name) + 1 && roomyAtom >= 1 + 11 + 1);

// The token texts as printed, each in a field of 8 characters.
struct PrintText {
  std::array<char, 8> chars;
  std::size_t length;
};
constexpr std::array<PrintText, lastText + 1> printtexts = [] {
  std::array<PrintText, lastText + 1> table{};
  for (int code = 0; code <= lastText; ++code) {
    const std::string_view text = tokentext(code);
    auto& entry = table[static_cast<std::size_t>(code)];
    for (std::size_t k = 0; k < text.size(); ++k) entry.chars[k] = text[k];
    entry.length = text.size();
  }
  return table;
}();

// An atom's printed form and its blank at out, where there is room for them; gives the end.
char* atomfast(char* out, std::int32_t kind, std::int32_t value) {
  switch (kind) {
    case atNIL:
      std::memcpy(out, "NIL", 3);
      out += 3;
      break;
    case atOP:
      if (value >= 0 && value <= lastText) {
        const PrintText& t = printtexts[static_cast<std::size_t>(value)];
        std::memcpy(out, t.chars.data(), t.chars.size());
        out += t.length;
      }
      break;
    case atLOCAL:
      *out++ = '#';
      [[fallthrough]];
    case atNUM:
      out = putdecimal(out, value);
      break;
    case atGNAME:
      if (validsymbol(value)) {
        const SymbolRecord& r = symtab[static_cast<std::size_t>(value)];
        std::memcpy(out, r.name.data(), r.name.size());
        out += r.namelen;
      }
      break;
    default:
      break;
  }
  *out++ = ' ';
  return out;
}

// The same cut at end, for any atom.
[[gnu::noinline]] char* atomchecked(char* out, char* end, std::int32_t kind, std::int32_t value) {
  PrefixOut pieces{out, end};
  printatom(kind, value, pieces);
  return pieces.out;
}

// Both words of a cell, as head and tail read them.
struct Cell {
  std::int32_t head;
  std::int32_t tail;
};

Cell cellat(int i) {
  if (static_cast<unsigned>(i) < static_cast<unsigned>(cellWords - 1)) {
    return Cell{cells[static_cast<std::size_t>(i)], cells[static_cast<std::size_t>(i) + 1]};
  }
  return Cell{head(i), tail(i)};
}

}  // namespace

// The printed form as printtree writes it, walked without recursion: every list that is
// open holds a "(" in the buffer, so no more than size lists are ever open at once. The
// write position stays in a local, handed to the atom printers and back by value.
std::size_t treeprefix(int tree, char* text, std::size_t size) {
  char* out = text;
  char* const end = text + std::min(size, maxPrefix);
  std::array<int, maxPrefix> rest;  // of each open list, the pair of its next element
  std::size_t depth = 0;
  int element = tree;
  if (out == end) return 0;
  for (;;) {
    if (element != nil) {
      const Cell c = cellat(element);
      if (c.head < firstCell) {
        const bool roomy = static_cast<std::size_t>(end - out) >= roomyAtom && c.head != atSTRING;
        out = roomy ? atomfast(out, c.head, c.tail) : atomchecked(out, end, c.head, c.tail);
      } else {
        *out++ = '(';  // the buffer is not full here
        if (out == end) break;
        rest[depth++] = c.tail;
        element = c.head;
        continue;
      }
    }
    // The element is printed: on to the next one of the innermost open list.
    for (;;) {
      if (depth == 0 || out == end) return static_cast<std::size_t>(out - text);
      int& pair = rest[depth - 1];
      if (pair != nil) {
        const Cell c = cellat(pair);
        element = c.head;
        pair = c.tail;
        break;
      }
      *out++ = ')';
      --depth;
    }
  }
  return static_cast<std::size_t>(out - text);
}

void resetcells() {
  // Only the words below the free index were ever written; clearing no more keeps a first
  // run from touching (and faulting in) the whole store.
  std::fill_n(cells.begin(), std::min(freecell, cellWords), 0);
  freecell = firstCell;
  pool.clear();
}

}  // namespace compiler
