#include "output.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "lexer.hpp"

std::string linebuf;

namespace {

std::FILE* sink = stdout;
bool deferring = false;
// The held text of the function being generated: the first `held` characters of
// deferbuf, which grows by doubling and keeps its size, so that holding a line is a copy.
std::string deferbuf;
std::size_t held = 0;

void hold(std::string_view text) {
  if (deferbuf.size() - held < text.size()) deferbuf.resize(std::max({2 * deferbuf.size(), held + text.size(), std::size_t{4096}}));
  std::copy(text.begin(), text.end(), deferbuf.begin() + static_cast<std::ptrdiff_t>(held));
  held += text.size();
}

}  // namespace

void setoutput(std::FILE* file) { sink = file; }

std::FILE* outfile() { return sink; }

void emit() {
  if (deferring) {
    hold(linebuf);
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
  std::fwrite(deferbuf.data(), 1, held, sink);
  held = 0;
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
  held = 0;
}
