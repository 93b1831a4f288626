#include "cells.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "lexer.hpp"
#include "output.hpp"
#include "symtab.hpp"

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

// The start of a printed form in a buffer of fixed size: the pieces are copied up to the
// buffer's end.
class Prefix {
 public:
  Prefix(char* text, std::size_t size) : out_(text), end_(text + size), start_(text) {}

  bool full() const { return out_ == end_; }
  std::size_t length() const { return static_cast<std::size_t>(out_ - start_); }

  void put(char c) {
    if (out_ != end_) *out_++ = c;
  }

  void put(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), static_cast<std::size_t>(end_ - out_));
    for (std::size_t k = 0; k < n; ++k) out_[k] = piece[k];  // pieces are a few characters
    out_ += n;
  }
  void operator()(std::string_view piece) { put(piece); }

  // An atom's printed form and its blank.
  void atom(std::int32_t kind, std::int32_t value) {
    if (static_cast<std::size_t>(end_ - out_) >= roomy && kind != atSTRING) {
      atomfast(kind, value);
    } else {
      atomchecked(kind, value);
    }
  }

 private:
  // Room enough for any atom but a string, with the whole name array or token text
  // copied at once.
  static constexpr std::size_t roomy = 40;
  static_assert(roomy >= sizeof(SymbolRecord::name) + 1 && roomy >= 1 + 11 + 1);

  // The token texts as printed, each in a field of 8 characters.
  struct PrintText {
    std::array<char, 8> chars;
    std::size_t length;
  };
  static constexpr std::array<PrintText, lastText + 1> printtexts = [] {
    std::array<PrintText, lastText + 1> table{};
    for (int code = 0; code <= lastText; ++code) {
      const std::string_view text = tokentext(code);
      auto& entry = table[static_cast<std::size_t>(code)];
      for (std::size_t k = 0; k < text.size(); ++k) entry.chars[k] = text[k];
      entry.length = text.size();
    }
    return table;
  }();

  // The atom where there is room for it.
  void atomfast(std::int32_t kind, std::int32_t value) {
    switch (kind) {
      case atNIL:
        std::memcpy(out_, "NIL", 3);
        out_ += 3;
        break;
      case atOP:
        if (value >= 0 && value <= lastText) {
          const PrintText& t = printtexts[static_cast<std::size_t>(value)];
          std::memcpy(out_, t.chars.data(), t.chars.size());
          out_ += t.length;
        }
        break;
      case atLOCAL:
        *out_++ = '#';
        [[fallthrough]];
      case atNUM:
        out_ = putdecimal(out_, value);
        break;
      case atGNAME:
        if (validsymbol(value)) {
          const SymbolRecord& r = symtab[static_cast<std::size_t>(value)];
          std::memcpy(out_, r.name.data(), r.name.size());
          out_ += r.namelen;
        }
        break;
      default:
        break;
    }
    *out_++ = ' ';
  }

  // The atom, cut at the end of the buffer.
  void atomchecked(std::int32_t kind, std::int32_t value) { printatom(kind, value, *this); }

  char* out_;
  char* const end_;
  char* const start_;
};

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
// open holds a "(" in the buffer, so no more than size lists are ever open at once.
std::size_t treeprefix(int tree, char* text, std::size_t size) {
  size = std::min(size, maxPrefix);
  Prefix out(text, size);
  std::array<int, maxPrefix> rest;  // of each open list, the pair of its next element
  std::size_t depth = 0;
  int element = tree;
  for (;;) {
    if (element != nil) {
      const Cell c = cellat(element);
      if (c.head < firstCell) {
        out.atom(c.head, c.tail);
      } else {
        out.put('(');
        if (out.full()) break;
        rest[depth++] = c.tail;
        element = c.head;
        continue;
      }
    }
    // The element is printed: on to the next one of the innermost open list.
    for (;;) {
      if (depth == 0 || out.full()) return out.length();
      int& pair = rest[depth - 1];
      if (pair != nil) {
        const Cell c = cellat(pair);
        element = c.head;
        pair = c.tail;
        break;
      }
      out.put(')');
      --depth;
    }
  }
  return out.length();
}

void resetcells() {
  // Only the words below the free index were ever written; clearing no more keeps a first
  // run from touching (and faulting in) the whole store.
  std::fill_n(cells.begin(), std::min(freecell, cellWords), 0);
  freecell = firstCell;
  pool.clear();
}
