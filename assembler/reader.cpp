#include "reader.hpp"

#include <array>
#include <cstdio>

#include "asmerror.hpp"

namespace vornax {

void openinput(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) asmabort(msgNoInput);
  // A directory opens, but its first read fails: probe before the run begins.
  const int c = std::getc(f);
  if (c == EOF && std::ferror(f)) {
    std::fclose(f);
    asmabort(msgNoInput);
  }
  if (c != EOF) std::ungetc(c, f);
  as.input = f;
}

void closeinput() {
  if (as.input != nullptr) std::fclose(as.input);
  as.input = nullptr;
}

namespace {

// The characters that separate tokens, and each character in upper case (ASCII letters
// only), as tables by character code.
constexpr std::array<bool, 256> separators = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = true;
  return table;
}();

constexpr std::array<char, 256> uppercase = [] {
  std::array<char, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return table;
}();

bool separates(char c) { return separators[static_cast<unsigned char>(c)]; }

// Reads the next piece of the input into piece: up to and including a line feed, at most
// pieceMax characters. A carriage return right before a line feed is part of the line end.
// Gives the count of characters. The stream's own buffer serves files, pipes and terminals
// alike; the run is single-threaded, so it is read without a lock.
std::size_t readpiece(std::FILE* in, std::array<char, pieceMax>& piece) {
  std::size_t n = 0;
  while (n < pieceMax) {
    int c = getc_unlocked(in);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = getc_unlocked(in);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, in);
      }
    }
    piece[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

// Reads the next piece of the input into linecopy. False at the end of input; a read that
// failed ends the run.
bool readline() {
  Text& piece = as.linecopy;
  const std::size_t count = readpiece(as.input, piece.buf);
  if (std::ferror(as.input) != 0) asmerror(msgNoInput);
  if (count == 0) return false;  // nothing was read: linecopy stays the last line
  piece.len = count;
  as.linepos = 0;
  as.lineno = static_cast<int>(static_cast<unsigned>(as.lineno) + 1u);  // wraps, never overflows
  return true;
}

// Takes the next token of the open line into token, in upper case; false if the line holds
// no more.
bool linetoken(Text& token) {
  const Text& line = as.linecopy;
  std::size_t p = as.linepos;
  while (p < line.len && separates(line.buf[p])) ++p;
  std::size_t n = 0;
  for (; p < line.len && !separates(line.buf[p]); ++p)
    token.buf[n++] = uppercase[static_cast<unsigned char>(line.buf[p])];
  token.len = n;
  as.linepos = p;
  return n > 0;
}

}  // namespace

bool gettoken(Text& token) {
  for (;;) {
    if (linetoken(token)) {
      if (token.view() != ";") return true;
      as.linepos = as.linecopy.len;  // a comment runs to the end of its line
    }
    if (!readline()) {
      token.len = 0;
      return false;
    }
  }
}

std::vector<int> piecelines(std::FILE* in) {
  std::vector<int> lines{0};
  std::array<char, pieceMax> piece;
  int line = 1;
  for (std::size_t n; (n = readpiece(in, piece)) != 0;) {
    lines.push_back(line);
    if (piece[n - 1] == '\n') ++line;
  }
  return lines;
}

void nexttoken() {
  if (!gettoken(as.curtoken)) asmerror(msgEndOfFile);
}

bool isnumber(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool numbervalue(std::string_view text, std::int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // The magnitude may reach 2^31 for a negative number, one less for a positive one.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

std::int32_t number(std::string_view text) {
  std::int32_t value = 0;
  if (!numbervalue(text, value)) asmerror(msgNumberRange);
  return value;
}

std::int32_t getnumber() {
  nexttoken();
  if (!isnumber(as.curtoken.view())) asmerror(msgExpectNumber);
  return number(as.curtoken.view());
}

}  // namespace vornax
