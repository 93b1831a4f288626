// What the stages tell of a program besides its text: places in the source, where each line
// of the assembly came from, each definition with its locals, where each global was declared.
// The compiler keeps these while it runs; the stages copy them out into these types, so that
// what the toolchain hands on never depends on the compiler's own headers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace toolchain {

// A place in the source: the line and the 1-based column of a token, as the lexer counts them.
struct Place {
  int line = 0;  // 0: no place
  std::size_t column = 0;
  bool operator==(const Place&) const = default;
};

// Where a line of the assembly came from: the statement being generated (or the function's
// header, or no place for the program's header and trailer) and the function (a symbol's
// index, 0 for none).
struct LineOrigin {
  Place place;
  int function = 0;
};

struct Local {
  std::string name;
  int reg = 0;  // the register that holds it
};

// One definition of a function or macro, as the parser finished it.
struct Definition {
  int symbol = 0;
  Place place;     // its name in the header
  int params = 0;  // the formal parameters of this definition
  bool macro = false;
  bool body = false;          // false: a declaration without statements
  bool driver = false;        // made by a driver's source, after the submission's
  std::vector<Local> locals;  // parameters first, then the locals in order of first use
};

// Where a global variable was declared.
struct GlobalPlace {
  int symbol = 0;
  Place place;
};

// What a word of the source is: a name, a number, a string (as written, quotes included), a
// keyword, or an operator or punctuation mark.
enum class LexemeKind { name, number, string, keyword, word };

// A word of the source as the compiler's lexer read it, with its place in the text (a line
// longer than a piece already turned into the line and column of the text).
struct Lexeme {
  LexemeKind kind = LexemeKind::word;
  std::string text;  // as written
  Place place;
};

// Where a piece of the source begins, as compile's reader cuts it (a line longer than a piece
// is read as several): its line of the text from 1 and the column in that line where it
// begins, less one. Pieces are numbered from 1, as compile's messages count lines.
struct PieceStart {
  int line = 0;
  std::size_t offset = 0;
};

}  // namespace toolchain
