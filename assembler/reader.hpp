// The token reader: the assembly text as upper-cased tokens, read in pieces of at most 199
// characters, with lone ";" comments skipped. It keeps curtoken, lineno and linecopy.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "asmstate.hpp"

namespace vornax {

// Opens the input file; one that cannot be opened or read (a directory) ends the run with
// "input file not found".
void openinput(const char* path);
void closeinput();

// Reads the next token of as.input into token, in upper case. False at the end of input.
bool gettoken(Text& token);

// The line of the text (from 1) that each piece of a text belongs to, by the piece's number
// (from 1), as the reader cuts the text into pieces: a line longer than a piece is read
// as several.
std::vector<int> piecelines(std::FILE* in);

// Reads the next token into curtoken; the end of input is the error "unexpected end of file".
void nexttoken();

// True if text is a number: an optional minus sign followed only by digits (a lone minus
// sign and the empty text among them, both with the value 0).
bool isnumber(std::string_view text);

// The value of a number; false if it lies outside the signed 32-bit range.
bool numbervalue(std::string_view text, std::int32_t& value);

// The value of a number token, "number out of range" if it does not fit.
std::int32_t number(std::string_view text);

// Reads the next token into curtoken and returns its value: "expect number" if it is no number.
std::int32_t getnumber();

}  // namespace vornax
