#include "output.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "lexer.hpp"

namespace compiler {

std::string linebuf;

namespace {

std::FILE* sink = stdout;
bool deferring = false;
// The held text of the function being generated: the first `held` characters of
// deferbuf, which grows by doubling and keeps its size, so that holding a line is a copy.
std::string deferbuf;
std::size_t held = 0;

// A short line is copied as a whole field of this many characters, in one move.
constexpr std::size_t shortLine = 64;
static_assert(shortLine <= LineOut::size);

[[gnu::noinline]] void growheld(std::size_t need) {
  deferbuf.resize(std::max({2 * deferbuf.size(), need, std::size_t{4096}}));
}

// Room for n characters and a whole short field after the held text.
inline char* holdroom(std::size_t n) {
  const std::size_t need = held + std::max(n, shortLine);
  if (deferbuf.size() < need) growheld(need);
  return deferbuf.data() + held;
}

void hold(std::string_view text) {
  std::copy(text.begin(), text.end(), holdroom(text.size()));
  held += text.size();
}

// The same for a line at the start of a buffer of at least shortLine characters.
void holdfield(const char* text, std::size_t n) {
  char* to = holdroom(n);
  if (n <= shortLine) {
    std::memcpy(to, text, shortLine);
  } else {
    std::memcpy(to, text, n);
  }
  held += n;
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
  const bool whole = linebuf.empty();  // no part of the line went ahead
  linebuf.append(text, n);
  if (whole && deferring) {
    holdfield(text, n);
  } else {
    emit();
  }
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

}  // namespace compiler
