// The lines of a text and the case of ASCII letters, as the diagnostics and the commands
// read a program's text and its stages' messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolchain {

// A line of a text by its number, from 1, without its line end ("" past the end).
std::string textline(std::string_view text, int line);

// A text's last line without its line end: a stage's message, after what it wrote before.
std::string_view lastline(std::string_view text);

// A text's first line without its line end: a message's headline.
std::string_view firstline(std::string_view text);

// The number of lines of a text (a last line without its line end counts).
int linecount(std::string_view text);

// ASCII letters in upper or lower case, as vornax compares names.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// The column (from 1) of a token in a line of assembly text, compared without regard to
// case; 0 when it is not there.
std::size_t tokencolumn(std::string_view line, std::string_view token);

}  // namespace toolchain
