// Positions as the editor counts them and as vorn does. vorn places a word by its line from 1
// and its column from 1 in bytes (a tab one column, as the lexer counts); the protocol by its
// line from 0 and its character from 0, counted in the encoding the client and the server
// agreed on: UTF-8 bytes when the client offers them, else UTF-16 code units, the protocol's
// default. Bytes that are no UTF-8 count one unit each, as the editor shows such a byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "build/record.hpp"
#include "framing.hpp"

namespace lsp {

enum class Encoding { utf8, utf16 };

// The name the protocol gives an encoding ("utf-8", "utf-16").
std::string encodingname(Encoding e);

// The units of the encoding that the first `bytes` bytes of a line take.
std::size_t units(std::string_view line, std::size_t bytes, Encoding e);
// The bytes of a line that `count` units of the encoding take (the line's length past its end;
// a count that falls inside a character stands before it).
std::size_t bytesof(std::string_view line, std::size_t count, Encoding e);

// The lines of a text, so that a position is found without reading the text from its start.
class LineTable {
 public:
  explicit LineTable(std::string_view text);
  std::size_t lines() const { return starts_.size(); }
  // Line n (from 0) without its line end; "" past the last.
  std::string_view line(std::string_view text, std::size_t n) const;
  // The offset in the text of line n's start (the text's length past the last line).
  std::size_t start(std::size_t n, std::size_t size) const;

 private:
  std::vector<std::size_t> starts_;
};

// A position of the protocol ({"line", "character"}) from a line (from 1) and a byte offset
// in it (from 0).
json position(std::string_view text, const LineTable& lines, int line, std::size_t byte, Encoding e);
// A range over `length` bytes from a line and byte offset.
json range(std::string_view text, const LineTable& lines, int line, std::size_t byte, std::size_t length, Encoding e);
// A range over a word at a vorn place (line and column from 1).
json range(std::string_view text, const LineTable& lines, toolchain::Place at, std::size_t length, Encoding e);

// Where a position of the protocol stands: vorn's line (from 1) and byte offset in it (from 0).
struct BytePos {
  int line = 1;
  std::size_t byte = 0;
};
BytePos bytepos(std::string_view text, const LineTable& lines, const json& position, Encoding e);
// The offset in the text of a protocol position.
std::size_t offsetat(std::string_view text, const LineTable& lines, const json& position, Encoding e);

}  // namespace lsp
