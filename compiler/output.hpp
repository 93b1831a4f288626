// The output stream of the compiler: every generated line is built from its pieces in the
// line buffer and handed on when it ends: written to the output sink or, while a function
// body is being generated, held back until flushdefer. Also the compiler's one error exit.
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
// writes is an asm text of 255 characters; a piece that would pass the width is cut.
inline constexpr std::size_t lineWidth = 511;

// The line being built: text[0, length).
struct LineBuffer {
  std::array<char, lineWidth + 1> text;
  std::size_t length;
};
extern LineBuffer linebuf;

// Empties the line buffer for a new line.
inline void startline() { linebuf.length = 0; }

// Appends what room is left for of a piece that reaches the width; false. Out of line:
// only comments are ever cut.
bool putcut(std::string_view piece, std::size_t room);

// Appends a text to the line, cut where the line reaches width characters (lineWidth at
// most); false once it has.
inline bool put(std::string_view piece, std::size_t width = lineWidth) {
  const std::size_t end = std::min(width, lineWidth);
  const std::size_t room = end > linebuf.length ? end - linebuf.length : 0;
  if (piece.size() >= room) return putcut(piece, room);
  std::copy_n(piece.data(), piece.size(), linebuf.text.data() + linebuf.length);
  linebuf.length += piece.size();
  return true;
}

// A literal text, whose length is known where it is put.
template <std::size_t N>
inline bool put(const char (&text)[N], std::size_t width = lineWidth) {
  return put(std::string_view(text, N - 1), width);
}

// Appends a number in decimal, as put appends its digits.
inline bool put(int n, std::size_t width = lineWidth) {
  std::array<char, 11> digits;  // "-2147483648"
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
  return put(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())), width);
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

void deferon();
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

void resetoutput();

}  // namespace compiler
