#include "output.hpp"

#include <cstdarg>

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
    std::fwrite(linebuf.data(), 1, linebuf.size(), sink);
  }
}

void emitf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  linebuf.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  // vsnprintf writes a terminating NUL, which the string's own terminator slot holds.
  std::vsnprintf(linebuf.data(), linebuf.size() + 1, format, again);
  va_end(again);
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
