#include "reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "asmerror.hpp"

namespace vornax {

void openinput(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) asmabort(msgNoInput);
  // A directory opens, but its first read fails: probe before the run begins.
  const int c = std::getc(f);
  if (c == EOF && std::ferror(f)) {
    std::fclose(f);
    asmabort(msgNoInput);
  }
  if (c != EOF) std::ungetc(c, f);
  as.input = f;
}

void closeinput() {
  if (as.input != nullptr) std::fclose(as.input);
  as.input = nullptr;
}

namespace {

// The characters that separate tokens, and each character in upper case (ASCII letters
// only), as tables by character code.
constexpr std::array<bool, 256> separators = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = true;
  return table;
}();

constexpr std::array<char, 256> uppercase = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return table;
}();

bool separates(char c) { return separators[static_cast<unsigned char>(c)]; }

// The two ways of reading the input, a character at a time, for readpiece.
struct StreamInput {
  std::FILE* in;
  int get() const { return getc_unlocked(in); }  // the run is single-threaded
  void unget(int c) const { std::ungetc(c, in); }
};

struct BlockInput {
  InBlock& block;
  int get() const {
    if (block.pos == block.len) {
      if (!block.failing) {
        block.pos = 0;
        block.len = std::fread(block.text.data(), 1, block.text.size(), as.input);
        if (block.len < block.text.size() && std::ferror(as.input)) block.failing = true;
      }
      if (block.pos == block.len) {
        block.failed = block.failing;
        return EOF;
      }
    }
    return static_cast<unsigned char>(block.text[block.pos++]);
  }
  void unget(int) const { --block.pos; }  // right after the get of that character
};

// Reads the next piece of the input into first: up to and including a line feed, at most
// pieceMax characters. A carriage return right before a line feed is part of the line end.
// Gives the count of characters.
template <typename Input>
int readpiece(const Input& input, char* first) {
  char* const last = first + pieceMax;
  char* out = first;
  while (out != last) {
    int c = input.get();
    if (c == EOF) break;
    if (c == '\r') {
      const int next = input.get();
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        input.unget(next);
      }
    }
    *out++ = static_cast<char>(c);
    if (c == '\n') break;
  }
  return static_cast<int>(out - first);
}

// The same from the block, where a piece without carriage returns (but the one before its
// line feed) that lies in the block whole is cut out at once.
int readblockpiece(InBlock& block, char* first) {
  if (block.len - block.pos > static_cast<std::size_t>(pieceMax)) {
    const char* const from = block.text.data() + block.pos;
    const auto* feed = static_cast<const char*>(std::memchr(from, '\n', pieceMax));
    const std::size_t span = feed == nullptr ? pieceMax : static_cast<std::size_t>(feed - from);
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', span));
    if (cr == nullptr || (feed != nullptr && cr == feed - 1)) {
      const std::size_t taken = feed == nullptr ? span : span + 1;  // with the line feed
      const std::size_t kept = cr == nullptr ? taken : span;        // a CR LF ends as one line feed
      std::memcpy(first, from, kept);
      if (cr != nullptr) first[kept - 1] = '\n';
      block.pos += taken;
      return static_cast<int>(kept);
    }
  }
  return readpiece(BlockInput{block}, first);
}

bool isregular(std::FILE* f) {
  struct stat info {};
  const int fd = f == nullptr ? -1 : fileno(f);
  return fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Reads the next piece of the input into linecopy. False at the end of input. Out of
// line, so that taking a token from the open line stays a short path.
[[gnu::noinline]] bool readline() {
  Text& piece = as.linecopy;
  InBlock& block = as.inblock;
  if (block.mode == 0) block.mode = isregular(as.input) ? inBlocks : inStream;
  const bool blocks = block.mode == inBlocks;
  const int count = blocks ? readblockpiece(block, piece.buf.data()) : readpiece(StreamInput{as.input}, piece.buf.data());
  if (blocks ? block.failed : std::ferror(as.input) != 0) {
    piece.len = count;
    asmerror(msgNoInput);
  }
  if (count == 0) return false;  // nothing was read: linecopy stays the last line
  piece.len = count;
  as.linepos = 0;
  as.lineno = static_cast<int>(static_cast<unsigned>(as.lineno) + 1u);  // wraps, never overflows
  return true;
}

// Takes the next token of the open line into token, in upper case; false if the line holds
// no more.
bool linetoken(Text& token) {
  const Text& line = as.linecopy;
  const char* const begin = line.buf.data();
  const char* const end = begin + line.len;
  const char* p = begin + as.linepos;
  while (p < end && separates(*p)) ++p;
  char* out = token.buf.data();
  for (; p < end && !separates(*p); ++p) *out++ = uppercase[static_cast<unsigned char>(*p)];
  token.len = static_cast<int>(out - token.buf.data());
  as.linepos = static_cast<int>(p - begin);
  return token.len > 0;
}

}  // namespace

bool gettoken(Text& token) {
  for (;;) {
    if (linetoken(token)) {
      if (token.view() != ";") return true;
      as.linepos = as.linecopy.len;  // a comment runs to the end of its line
    }
    if (!readline()) {
      token.len = 0;
      return false;
    }
  }
}

void nexttoken() {
  if (!gettoken(as.curtoken)) asmerror(msgEndOfFile);
}

bool isnumber(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool numbervalue(std::string_view text, std::int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // The magnitude may reach 2^31 for a negative number, one less for a positive one.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

std::int32_t number(std::string_view text) {
  std::int32_t value = 0;
  if (!numbervalue(text, value)) asmerror(msgNumberRange);
  return value;
}

std::int32_t getnumber() {
  nexttoken();
  if (!isnumber(as.curtoken.view())) asmerror(msgExpectNumber);
  return number(as.curtoken.view());
}

}  // namespace vornax
