#include "output.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "lexer.hpp"

std::string linebuf;

namespace {

std::FILE* sink = stdout;
bool deferring = false;
std::string deferbuf;  // the held text of the function being generated

}  // namespace

void setoutput(std::FILE* file) { sink = file; }

std::FILE* outfile() { return sink; }

void emit() {
  if (deferring) {
    deferbuf += linebuf;
  } else {
    fwrite_unlocked(linebuf.data(), 1, linebuf.size(), sink);  // the compiler is single-threaded
  }
}

void appendline(const char* text, std::size_t n) { linebuf.append(text, n); }

void endline(const char* text, std::size_t n) {
  linebuf.append(text, n);
  emit();
}

void emittext(std::string_view text) {
  linebuf.assign(text);
  emit();
}

void deferon() { deferring = true; }

void deferoff() { deferring = false; }

void flushdefer() {
  std::fwrite(deferbuf.data(), 1, deferbuf.size(), sink);
  deferbuf.clear();
  deferring = false;
}

void errexit(std::string_view message) {
  std::fprintf(sink, "line %d near '%s' : %.*s\n", lineno, tokbuf.data(),
               static_cast<int>(message.size()), message.data());
  throw Exit{errorStatus};
}

void failexit(std::string_view message) {
  std::fprintf(sink, "%.*s\n", static_cast<int>(message.size()), message.data());
  throw Exit{errorStatus};
}

void resetoutput() {
  linebuf.clear();
  deferring = false;
  deferbuf.clear();
}
