// The cell store: every syntax tree is made of cells, pairs of words (head, tail) addressed
// by an even index into one array. Index 0 is nil; a cell whose head is below 10 is an
// atom (head the kind, tail the value), any other a list pair (head the element, tail
// the next pair). Also the string pool of the string literals, and the tree printer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace compiler {

inline constexpr int cellWords = 100000;
inline constexpr int firstCell = 10;  // words 0..9 always read 0
inline constexpr int nil = 0;

// Atom kinds.
enum AtomKind : int {
  atNIL = 0,
  atOP = 1,      // a token or node code
  atNUM = 2,     // a signed 32-bit number
  atGNAME = 3,   // the index of a global symbol
  atLOCAL = 4,   // the register number of a local
  atSTRING = 6,  // the offset of a string literal's text in the string pool
};

// The store and the index of the next cell to hand out. Only newcell and resetcells
// write them; they are visible here so that the accessors below inline into the parser,
// the code generator and the tree printer, which call them for every cell they touch.
extern std::array<std::int32_t, cellWords> cells;
extern int freecell;

inline constexpr int cellLimit = cellWords - 2;  // the free index may not reach it

// Ends the run with "out of memory cell".
[[noreturn]] void celloverflow();

inline int newcell(std::int32_t h, std::int32_t t) {
  const int result = freecell;
  freecell += 2;
  if (freecell >= cellLimit) celloverflow();
  cells[static_cast<std::size_t>(result)] = h;
  cells[static_cast<std::size_t>(result) + 1] = t;
  return result;
}

inline int mkatom(int kind, std::int32_t value) { return newcell(kind, value); }
inline int cons(int element, int rest) { return newcell(element, rest); }
inline int list1(int element) { return newcell(element, nil); }

// Any index reads a word: outside the store it reads 0, like nil.
inline std::int32_t head(int i) {
  return static_cast<unsigned>(i) < static_cast<unsigned>(cellWords) ? cells[static_cast<std::size_t>(i)] : 0;
}
inline std::int32_t tail(int i) {
  return static_cast<unsigned>(i) < static_cast<unsigned>(cellWords - 1) ? cells[static_cast<std::size_t>(i) + 1] : 0;
}
inline std::int32_t second(int i) { return head(tail(i)); }
inline std::int32_t third(int i) { return head(tail(tail(i))); }
inline bool isatom(int i) { return head(i) < firstCell; }
inline bool isatomof(int i, int kind, std::int32_t value) { return head(i) == kind && tail(i) == value; }

// Appends a string literal's text and its terminating NUL to the pool; returns its offset.
int addstring(std::string_view text);
// The text stored at an offset of the pool, up to its NUL.
std::string_view poolstring(int offset);

// Appends the printed form of a tree to the line being built (output.hpp), cut where the
// line reaches its width: the printing stops at the cut.
void printtree(int tree);

void resetcells();

}  // namespace compiler
