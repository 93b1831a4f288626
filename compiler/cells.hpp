// The cell store: every syntax tree is made of cells, pairs of words (head, tail) addressed
// by an even index into one array. Index 0 is nil; a cell whose head is below 10 is an
// atom (head the kind, tail the value), any other a list pair (head the element, tail
// the next pair). Also the string pool of the string literals, and the tree printer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

int newcell(std::int32_t h, std::int32_t t);
int mkatom(int kind, std::int32_t value);
int cons(int element, int rest);
int list1(int element);

std::int32_t head(int i);
std::int32_t tail(int i);
std::int32_t second(int i);
std::int32_t third(int i);
bool isatom(int i);
bool isatomof(int i, int kind, std::int32_t value);

// Appends a string literal's text and its terminating NUL to the pool; returns its offset.
int addstring(std::string_view text);
// The text stored at an offset of the pool, up to its NUL.
std::string_view poolstring(int offset);

// Writes the printed form of a tree through emit, piece by piece.
void prtree(int tree);
// Appends the printed form of a tree to text.
void treetext(int tree, std::string& text);

void resetcells();
