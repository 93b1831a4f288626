#include "output.hpp"

#include <algorithm>
#include <string>

namespace compiler {

LineBuffer linebuf;

namespace {

std::FILE* sink = stdout;
bool deferring = false;
std::string held;  // the lines of the function being generated, while deferring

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
  } else {
    fwrite_unlocked(linebuf.text.data(), 1, linebuf.length, sink);  // the compiler is single-threaded
  }
}

void deferon() { deferring = true; }

void deferoff() { deferring = false; }

void flushdefer() {
  std::fwrite(held.data(), 1, held.size(), sink);
  held.clear();
  deferring = false;
}

void failat(int line, std::string_view near, std::string_view message) {
  std::fprintf(sink, "line %d near '%.*s' : %.*s\n", line, static_cast<int>(near.size()), near.data(),
               static_cast<int>(message.size()), message.data());
  throw Exit{errorStatus};
}

void failexit(std::string_view message) {
  std::fprintf(sink, "%.*s\n", static_cast<int>(message.size()), message.data());
  throw Exit{errorStatus};
}

void resetoutput() {
  startline();
  deferring = false;
  held.clear();
}

}  // namespace compiler
