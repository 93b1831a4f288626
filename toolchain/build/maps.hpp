// Where the machine's words came from: a code address's line of the assembly text, that
// line's statement and function in the source, a function's definition with its locals.
// Read from what the stages kept while they built a program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "build/record.hpp"
#include "build/program.hpp"

namespace toolchain {

// The line of the assembly text (from 1) that made the word at addr; 0 for none.
int asmline(const Program& p, std::int32_t addr);

// The statement and function in the source that made that line (no place for an assembly
// program, an object file, or a line of the program's frame).
LineOrigin sourceof(const Program& p, std::int32_t addr);

// The name of a compiled program's global by its index ("" for none).
std::string symbolname(const Program& p, int symbol);

// The last definition of a function that has a body, or nullptr.
const Definition* definitionof(const Program& p, int symbol);

// The function the word at addr belongs to: the compiler's for a source, the label at or
// before it for assembly, none ("") for an object file.
std::string functionat(const Program& p, std::int32_t addr);

// The line and column in the source of a place that compile counts in pieces (a line longer
// than 997 characters is read as several, each a "line" of compile's messages); past the
// last piece, the end of the input, on the line after the last.
Place textplace(const std::vector<PieceStart>& pieces, int piece, std::size_t column);

// A line of a text by its number, from 1, without its line end ("" past the end).
std::string textline(std::string_view text, int line);

// A text's last line without its line end: a stage's message, after what it wrote before.
std::string_view lastline(std::string_view text);

// A text's first line without its line end: a message's headline.
std::string_view firstline(std::string_view text);

// ASCII letters in upper or lower case, as vornax compares names.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// The column (from 1) of a token in a line of assembly text, compared without regard to
// case; 0 when it is not there.
std::size_t tokencolumn(std::string_view line, std::string_view token);

}  // namespace toolchain
