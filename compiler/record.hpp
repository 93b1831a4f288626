// What the front end asks of a compilation besides its output, kept only while `recording`
// is set (compile itself never sets it, so it costs compile a test per statement): where each
// statement and definition stands in the source, which statement and function each line of
// the output came from, each definition's parameters and locals by name, and where the
// generator was when it stopped. The output's origins are noted where they change, by the
// offset of the next character written, so that writing a line costs nothing more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.hpp"

namespace compiler {

// A place in the source: the line and the 1-based column of a token, as the lexer counts them.
struct Place {
  int line = 0;  // 0: no place
  std::size_t column = 0;
};

// Where a line of the output came from: the statement being generated (or the function's
// header, or no place for the program's header and trailer) and the function (a symbol's
// index, 0 for none).
struct LineOrigin {
  Place place;
  int function = 0;
};

struct Local {
  std::string name;
  int reg;  // the register that holds it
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

// A token as the lexer read it from the source (a driver's tokens are not kept): its code,
// the piece it stands in, its column and its text as written.
struct RawToken {
  int code;
  int piece;
  std::size_t column;
  std::string text;
};

// From this offset of the output on, the text comes from origin.
struct OriginChange {
  long offset;
  LineOrigin origin;
};

// Where a global variable was declared.
struct GlobalPlace {
  int symbol;
  Place place;
};

struct Record {
  std::vector<Place> statements;      // by cell index / 2: each statement's first token
  std::vector<OriginChange> changes;  // in the order of the output
  std::vector<OriginChange> held;     // in a function's held text, by offsets into it
  std::vector<Definition> definitions;
  std::vector<GlobalPlace> globals;
  LineOrigin current;   // what the generator is at
  bool driver = false;  // the parser reads a driver's source
  std::vector<RawToken> tokens;                 // the source's tokens in order
  std::vector<PieceStart> pieces{{0, 0}};       // the source's pieces by number, from 1
  PieceStart nextpiece{1, 0};                   // where the next piece begins
};

extern bool recording;
extern Record record;

// Notes the place of a statement's tree.
void notestatement(int tree, Place place);
// The place of a statement's tree, or no place for any other tree.
Place placeof(int tree);
// Makes origin the generator's current one, noted where the output now stands.
void setorigin(const LineOrigin& origin);
// The held text goes out at offset of the output: its changes follow those written.
void flushheld(long offset);
// The origin of every line of the output text, from the changes noted while it was written.
std::vector<LineOrigin> lineorigins(std::string_view output);

// Notes the piece the reader has just fetched: its length, and whether it ended its line.
void notepiece(std::size_t length, bool lineend);
// Notes the token the lexer has just read.
void notetoken(int code, int piece, std::size_t column, std::string_view text);

void resetrecord();

}  // namespace compiler
