#include "output.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "messages.hpp"
#include "record.hpp"

namespace compiler {

LineBuffer linebuf;

namespace {

std::FILE* sink = stdout;
bool deferring = false;

// The lines of the function being generated, while deferring: up to heldLimit characters
// in memory, the earlier ones beyond that in an unnamed temporary file. A function's text
// can be far larger than its source (macros that expand into many prints).
constexpr std::size_t heldLimit = std::size_t{4} << 20;
std::string held;
std::FILE* spill = nullptr;  // made when a function's text first outgrows the limit
std::size_t spilled = 0;     // characters of the function's text in the spill file

// Moves the held text to the end of the spill file.
[[gnu::noinline]] void spillheld() {
  if (spill == nullptr) spill = std::tmpfile();
  if (spill == nullptr || std::fwrite(held.data(), 1, held.size(), spill) != held.size()) {
    failexit(msgMemoryExhausted);
  }
  spilled += held.size();
  held.clear();
}

// Writes the spilled part of the function's text to the sink and empties the spill file.
void flushspill() {
  if (std::fflush(spill) != 0) failexit(msgMemoryExhausted);
  std::rewind(spill);
  std::array<char, 1 << 16> block;
  for (std::size_t left = spilled; left != 0;) {
    const std::size_t n = std::fread(block.data(), 1, std::min(left, block.size()), spill);
    if (n == 0) failexit(msgMemoryExhausted);
    std::fwrite(block.data(), 1, n, sink);
    left -= n;
  }
  std::rewind(spill);
  spilled = 0;
}

}  // namespace

void setoutput(std::FILE* file) { sink = file; }

std::FILE* outfile() { return sink; }

bool putcut(std::string_view piece) {
  const std::size_t room = std::min(piece.size(), linebuf.width - linebuf.length);
  std::copy_n(piece.data(), room, linebuf.text.data() + linebuf.length);
  linebuf.length += room;
  return false;
}

void endline() {
  linebuf.text[linebuf.length++] = '\n';
  if (deferring) {
    held.append(linebuf.text.data(), linebuf.length);
    if (held.size() >= heldLimit) spillheld();
  } else {
    fwrite_unlocked(linebuf.text.data(), 1, linebuf.length, sink);  // the compiler is single-threaded
  }
}

void deferon() { deferring = true; }

void deferoff() { deferring = false; }

void flushdefer() {
  if (recording) flushheld(std::ftell(sink));
  if (spilled != 0) flushspill();
  std::fwrite(held.data(), 1, held.size(), sink);
  held.clear();
  deferring = false;
}

long outputoffset() { return deferring ? static_cast<long>(spilled + held.size()) : std::ftell(sink); }

bool outputheld() { return deferring; }

std::string_view errormessage;
bool errorlocated = false;

void failat(int line, std::string_view near, std::string_view message) {
  errormessage = message;
  errorlocated = true;
  std::fprintf(sink, "line %d near '%.*s' : %.*s\n", line, static_cast<int>(near.size()), near.data(),
               static_cast<int>(message.size()), message.data());
  throw Exit{errorStatus};
}

void failexit(std::string_view message) {
  errormessage = message;
  errorlocated = false;
  writemessage(message);
  throw Exit{errorStatus};
}

void writemessage(std::string_view message, std::string_view tail) {
  std::fprintf(sink, "%.*s%.*s\n", static_cast<int>(message.size()), message.data(), static_cast<int>(tail.size()),
               tail.data());
}

void resetoutput() {
  startline();
  errormessage = {};
  errorlocated = false;
  deferring = false;
  held.clear();
  if (spill != nullptr) std::fclose(spill);
  spill = nullptr;
  spilled = 0;
}

}  // namespace compiler
