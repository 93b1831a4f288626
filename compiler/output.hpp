// The output stream of the compiler: every generated text is formatted into linebuf and
// handed to emit, which writes it to the output sink or, while a function body is being
// generated, holds it back until flushdefer. Also the compiler's one error exit.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "exit.hpp"

namespace compiler {

using vorn::Exit;

inline constexpr int errorStatus = -1;  // the status of every failed run

// The sink that all compiler output goes to; main points it at standard output.
void setoutput(std::FILE* sink);
std::FILE* outfile();

// The line buffer: the latest piece of text that emit hands on.
extern std::string linebuf;

// Writes linebuf to the sink, or appends it to the held text while deferring.
void emit();

// ---------------------------------------------------------------- formatted lines

// A format, given to emitf as its template argument: emitf<"add r%d r%d #%d\n">(r, a, n).
// %d takes an int, %s a C string and %.*s an int length and then the characters; %% is
// one %, and a % that starts no conversion stands for itself.
template <std::size_t N>
struct LineFormat {
  std::array<char, N> text{};
  consteval LineFormat(const char (&format)[N]) { std::copy_n(format, N, text.begin()); }
};

enum class FormatKind : std::uint8_t {
  text,    // the characters text[start, start + length) of the format
  number,  // %d
  cstr,    // %s
  chars,   // %.*s
};

struct FormatPiece {
  FormatKind kind = FormatKind::text;
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t arg = 0;  // the first argument a conversion takes
};

// A format split into its pieces, with the count of arguments its conversions take.
template <std::size_t N>
struct FormatSplit {
  std::array<FormatPiece, N> pieces{};
  std::size_t count = 0;
  std::size_t args = 0;

  consteval explicit FormatSplit(const std::array<char, N>& f) {
    std::size_t run = 0;  // where the current run of characters began
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (f[i] != '%') continue;
      if (f[i + 1] == 'd' || f[i + 1] == 's') {
        run = conversion(run, i, 2, f[i + 1] == 'd' ? FormatKind::number : FormatKind::cstr, 1);
        i += 1;
      } else if (f[i + 1] == '.' && f[i + 2] == '*' && f[i + 3] == 's') {
        run = conversion(run, i, 4, FormatKind::chars, 2);
        i += 3;
      } else if (f[i + 1] == '%') {
        addtext(run, i + 1);  // the first % ends the run
        run = i + 2;
        i += 1;
      }
    }
    addtext(run, N - 1);
  }

 private:
  consteval void addtext(std::size_t first, std::size_t end) {
    if (end > first) pieces[count++] = FormatPiece{FormatKind::text, first, end - first, 0};
  }

  // The run before a conversion at `at` of `width` characters that takes `taken`
  // arguments; gives where the next run begins.
  consteval std::size_t conversion(std::size_t run, std::size_t at, std::size_t width, FormatKind kind,
                                   std::size_t taken) {
    addtext(run, at);
    pieces[count++] = FormatPiece{kind, 0, 0, args};
    args += taken;
    return at + width;
  }
};

template <LineFormat F>
inline constexpr FormatSplit<F.text.size()> formatsplit{F.text};

// What an argument may stand for: a number for %d and the length of %.*s, a text for %s.
template <typename T>
inline constexpr bool isformatnumber = std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= sizeof(int);
template <typename T>
inline constexpr bool isformattext = std::is_convertible_v<T, const char*>;

// Whether the arguments fit the conversions of a format, in number and in type.
template <LineFormat F, typename... Args>
consteval bool formatfits() {
  constexpr auto& split = formatsplit<F>;
  constexpr std::array<bool, sizeof...(Args) + 1> numbers = {isformatnumber<Args>..., false};
  constexpr std::array<bool, sizeof...(Args) + 1> texts = {isformattext<Args>..., false};
  if (split.args != sizeof...(Args)) return false;
  for (std::size_t k = 0; k < split.count; ++k) {
    const FormatPiece& p = split.pieces[k];
    if (p.kind == FormatKind::number && !numbers[p.arg]) return false;
    if (p.kind == FormatKind::cstr && !texts[p.arg]) return false;
    if (p.kind == FormatKind::chars && !(numbers[p.arg] && texts[p.arg + 1])) return false;
  }
  return true;
}

// An argument as a conversion reads it.
struct FormatArg {
  int number;
  const char* text;
};

template <typename T>
FormatArg formatarg(T value) {
  if constexpr (isformatnumber<T>) {
    return FormatArg{static_cast<int>(value), nullptr};
  } else {
    return FormatArg{0, value};
  }
}

// Appends text to linebuf: a line that outgrew the buffer it is formatted in.
void appendline(const char* text, std::size_t n);
// Appends text to linebuf, then emit: the end of a line formatted in a LineOut buffer,
// which text is the start of.
void endline(const char* text, std::size_t n);

// Writes n in decimal at out, as %d writes it, and gives the end: at most 11 characters.
inline char* putdecimal(char* out, int n) {
  std::uint32_t u = static_cast<std::uint32_t>(n);
  if (n < 0) {
    *out++ = '-';
    u = 0u - u;
  }
  if (u < 10) {
    *out = static_cast<char>('0' + u);
    return out + 1;
  }
  std::array<char, 10> digits;  // the digits from the last one
  std::size_t k = 0;
  for (; u != 0; u /= 10) digits[k++] = static_cast<char>('0' + u % 10);
  while (k != 0) *out++ = digits[--k];
  return out;
}

// Where a line is being formatted: a buffer on the stack of emitf, filled from first up
// to out. It holds the pointers only, so that they stay in registers.
struct LineOut {
  static constexpr std::size_t size = 256;
  static constexpr std::size_t maxDigits = 11;  // "-2147483648"

  char* first;
  char* out;

  std::size_t used() const { return static_cast<std::size_t>(out - first); }
  std::size_t room() const { return size - used(); }

  void spill() {
    appendline(first, used());
    out = first;
  }

  void put(const char* text, std::size_t n) {
    if (n > room()) {
      spill();
      if (n > size) {
        appendline(text, n);
        return;
      }
    }
    if (n != 0) std::memcpy(out, text, n);  // text may be null when n is 0
    out += n;
  }

  void number(int n) {
    if (room() < maxDigits) spill();
    out = putdecimal(out, n);
  }
};

// Whether the pieces before piece K of format F may have filled the buffer: the text of
// %s or %.*s is as long as it is, while the rest of a line is short enough to fit it.
template <LineFormat F>
consteval bool fixedlength(std::size_t k) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const FormatPiece& p = formatsplit<F>.pieces[i];
    if (p.kind == FormatKind::cstr || p.kind == FormatKind::chars) return false;
    length += p.kind == FormatKind::text ? p.length : LineOut::maxDigits;
  }
  const FormatPiece& p = formatsplit<F>.pieces[k];
  return length + (p.kind == FormatKind::text ? p.length : LineOut::maxDigits) <= LineOut::size;
}

// Piece K of format F, with the arguments.
template <LineFormat F, std::size_t K>
inline void formatpiece(LineOut& line, const FormatArg* args) {
  constexpr FormatPiece p = formatsplit<F>.pieces[K];
  constexpr bool roomy = fixedlength<F>(K);  // no check of the room needed
  if constexpr (p.kind == FormatKind::text) {
    static_assert(p.length <= LineOut::size);
    if (!roomy && p.length > line.room()) line.spill();
    std::memcpy(line.out, F.text.data() + p.start, p.length);
    line.out += p.length;
  } else if constexpr (p.kind == FormatKind::number) {
    if (roomy) {
      line.out = putdecimal(line.out, args[p.arg].number);
    } else {
      line.number(args[p.arg].number);
    }
  } else if constexpr (p.kind == FormatKind::cstr) {
    line.put(args[p.arg].text, std::strlen(args[p.arg].text));
  } else {
    line.put(args[p.arg + 1].text, static_cast<std::size_t>(args[p.arg].number));
  }
}

template <LineFormat F, std::size_t... K>
inline void formatpieces(LineOut& line, const FormatArg* args, std::index_sequence<K...>) {
  (formatpiece<F, K>(line, args), ...);
}

// Formats a line into linebuf, then emit. The format is known where the line is
// formatted: its pieces become copies of known length and the conversions.
template <LineFormat F, typename... Args>
void emitf(Args... args) {
  static_assert(formatfits<F, Args...>(), "the arguments do not fit the format's conversions");
  const std::array<FormatArg, sizeof...(Args) + 1> values = {formatarg(args)..., FormatArg{0, nullptr}};
  std::array<char, LineOut::size> buf;
  LineOut line{buf.data(), buf.data()};
  linebuf.clear();
  formatpieces<F>(line, values.data(), std::make_index_sequence<formatsplit<F>.count>{});
  endline(buf.data(), line.used());
}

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

}  // namespace compiler
