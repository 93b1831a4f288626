// The output stream of the compiler: every generated line is built from its pieces in the
// line buffer and handed on when it ends: written to the output sink or, while a function
// body is being generated, held back until flushdefer. Also the routines that end a run
// with a message (the lexer's errexit gives failat the reader's place).
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "exit.hpp"

namespace compiler {

using vorn::Exit;

inline constexpr int errorStatus = -1;  // the status of every failed run

// The sink that all compiler output goes to; main points it at standard output.
void setoutput(std::FILE* sink);
std::FILE* outfile();

// ---------------------------------------------------------------- the line buffer

// The characters a line may hold before its line feed. The longest line the compiler
// writes is an asm text of 255 characters; only comments are cut, at a width of their own.
inline constexpr std::size_t lineWidth = 511;

// The line being built: text[0, length), where length never passes width.
struct LineBuffer {
  std::array<char, lineWidth + 1> text;
  std::size_t length;
  std::size_t width;
};
extern LineBuffer linebuf;

// Empties the line buffer for a new line of at most width characters.
inline void startline(std::size_t width = lineWidth) {
  linebuf.length = 0;
  linebuf.width = std::min(width, lineWidth);
}

// Appends as much of a piece as the line has room for; false, as the line is full then.
// Out of line, as only comments are ever cut.
bool putcut(std::string_view piece);

// Appends a text to the line, cut where the line reaches its width; false once it has.
inline bool put(std::string_view piece) {
  if (piece.size() >= linebuf.width - linebuf.length) return putcut(piece);
  std::copy_n(piece.data(), piece.size(), linebuf.text.data() + linebuf.length);
  linebuf.length += piece.size();
  return true;
}

// A literal text, whose length is known where it is put.
template <std::size_t N>
inline bool put(const char (&text)[N]) {
  return put(std::string_view(text, N - 1));
}

// Appends a number in decimal, as put appends its digits.
inline bool put(int n) {
  std::array<char, 11> digits;  // "-2147483648"
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
  return put(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// A character is put as a text ("\n"), never as its code.
void put(char) = delete;

// Ends the line with a line feed and writes it to the sink, or holds it while deferring.
void endline();

// A whole line from its pieces, texts and numbers: emitline("add r", r, " r", a, " #", n).
template <typename... Pieces>
void emitline(const Pieces&... pieces) {
  startline();
  (put(pieces), ...);
  endline();
}

// ---------------------------------------------------------------- held text

// Where the next character of output goes: its offset in the held text while deferring,
// else in the sink (which must then be seekable: the front end's memory stream).
long outputoffset();
// Whether lines are being held (outputoffset counts in the held text).
bool outputheld();

// Holds the lines that end from here on.
void deferon();
// Writes the lines that end from here on to the sink again; the held text stays held.
void deferoff();
// Writes the held text, empties it and stops deferring.
void flushdefer();

// ---------------------------------------------------------------- errors

// Writes "line %d near '%s' : %s" with the line and the token text it is given, and ends
// the run with the error status. Held text is dropped. The lexer's errexit gives it the
// reader's place.
[[noreturn]] void failat(int line, std::string_view near, std::string_view message);
// Writes a message as it stands (with a line feed) and ends the run with the error status.
[[noreturn]] void failexit(std::string_view message);
// Writes a message and what follows it (the path after "cannot open : ") as one line,
// without ending the run: the driver's lines before any source is read.
void writemessage(std::string_view message, std::string_view tail = "");

// The message the last error exit printed (its text as the compiler passed it), and whether
// it stood in the located form "line %d near '%s' : %s"; for the front end.
extern std::string_view errormessage;
extern bool errorlocated;

void resetoutput();

}  // namespace compiler
