#include "output.hpp"

#include <array>
#include <charconv>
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
    fwrite_unlocked(linebuf.data(), 1, linebuf.size(), sink);  // the compiler is single-threaded
  }
}

// Formats with the conversions the generator writes: %d (an int), %s (a C string) and %.*s
// (an int length and the characters); %% writes one %. The hot path of all output, so it
// stays clear of the general printf machinery.
void emitf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  linebuf.clear();
  const char* run = format;
  for (const char* p = format;; ++p) {
    if (*p != '%' && *p != '\0') continue;
    linebuf.append(run, static_cast<std::size_t>(p - run));
    if (*p == '\0') break;
    if (p[1] == 'd') {
      std::array<char, 12> digits;
      const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), va_arg(args, int)).ptr;
      linebuf.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
      p += 1;
    } else if (p[1] == 's') {
      linebuf += va_arg(args, const char*);
      p += 1;
    } else if (p[1] == '.' && p[2] == '*' && p[3] == 's') {
      const int length = va_arg(args, int);
      linebuf.append(va_arg(args, const char*), static_cast<std::size_t>(length));
      p += 3;
    } else if (p[1] == '%') {
      linebuf += '%';
      p += 1;
    } else {
      linebuf += '%';  // no conversion: the character stands for itself
    }
    run = p + 1;
  }
  va_end(args);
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
