// The output stream of the compiler: every generated text is formatted into linebuf and
// handed to emit, which writes it to the output sink or, while a function body is being
// generated, holds it back until flushdefer. Also the compiler's one error exit.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Thrown by errexit and the lexer's own messages; carries the exit status of the run.
// Only main (and tests and fuzz targets) catch it.
struct Exit {
  int status;
};

inline constexpr int errorStatus = -1;  // the status of every failed run

// The sink that all compiler output goes to; main points it at standard output.
void setoutput(std::FILE* sink);
std::FILE* outfile();

// The line buffer: the latest piece of text that emit hands on.
extern std::string linebuf;

// Writes linebuf to the sink, or appends it to the held text while deferring.
void emit();
// Formats into linebuf, then emit. Knows the conversions %d, %s, %.*s and %%.
[[gnu::format(printf, 1, 2)]] void emitf(const char* format, ...);
// Copies text into linebuf, then emit.
void emittext(std::string_view text);

void deferon();
void deferoff();
// Writes the held text, empties it and stops deferring.
void flushdefer();

// "line %d near '%s' : %s" with the reader's line number and latest token text, then
// ends the run with the error status. Held text is dropped.
[[noreturn]] void errexit(std::string_view message);
// Writes a message as it stands (with a line feed) and ends the run with the error status.
[[noreturn]] void failexit(std::string_view message);

void resetoutput();
