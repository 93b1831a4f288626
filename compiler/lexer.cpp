#include "lexer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "messages.hpp"
#include "output.hpp"
#include "record.hpp"

namespace compiler {

int token;
std::array<char, tokbufSize> tokbuf;
std::size_t tokcol;
int lineno;

namespace {

// ---------------------------------------------------------------- character classes

enum CharClass : std::uint8_t {
  ccBLANK,   // control characters, the blank, and codes 128..254
  ccLETTER,  // A-Z, a-z and the underscore
  ccDIGIT,
  ccQUOTE,  // the double quote
  ccOTHER,  // the other printable characters, 127 and the end-of-input mark 255
};

constexpr unsigned char endOfInput = 255;

constexpr std::array<CharClass, 256> chclass = [] {
  std::array<CharClass, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    CharClass cls = ccOTHER;
    if (c <= ' ' || (c >= 128 && c < endOfInput)) {
      cls = ccBLANK;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      cls = ccLETTER;
    } else if (c >= '0' && c <= '9') {
      cls = ccDIGIT;
    } else if (c == '"') {
      cls = ccQUOTE;
    }
    table[c] = cls;
  }
  return table;
}();

bool isclass(unsigned char c, CharClass cls) { return chclass[c] == cls; }

// ---------------------------------------------------------------- first characters

// What a token's first character may start, read from the keywords and the token texts:
// the keyword that begins with it (-1 if none; the first one wins), the code of the
// one-character operator it spells (0 if none), and the two-character operators that
// begin with it, by their second character.
struct TokenStart {
  int keyword = -1;
  int single = 0;
  std::array<unsigned char, 2> second{};  // 0: no pair
  std::array<int, 2> pair{};
};

constexpr std::array<TokenStart, 256> tokstarts = [] {
  std::array<TokenStart, 256> table{};
  for (std::size_t k = keywords.size(); k-- > 0;) {
    table[static_cast<unsigned char>(keywords[k].text[0])].keyword = static_cast<int>(k);
  }
  for (int code = firstText; code <= lastOperator; ++code) {
    const std::string_view text = tokentext(code);
    auto& entry = table[static_cast<unsigned char>(text[0])];
    if (text.size() == 1) {
      entry.single = code;
    } else {
      const std::size_t n = entry.second[0] == 0 ? 0 : 1;
      entry.second[n] = static_cast<unsigned char>(text[1]);
      entry.pair[n] = code;
    }
  }
  return table;
}();
static_assert([] {
  for (int code = firstText; code <= lastOperator; ++code) {
    const std::string_view text = tokentext(code);
    if (text.size() > 2) return false;
    const TokenStart& entry = tokstarts[static_cast<unsigned char>(text[0])];
    if (entry.single == 0) return false;  // every pair's first character is an operator
    if (text.size() == 2 && !(entry.second[0] == static_cast<unsigned char>(text[1]) && entry.pair[0] == code) &&
        !(entry.second[1] == static_cast<unsigned char>(text[1]) && entry.pair[1] == code)) {
      return false;  // at most two pairs share a first character
    }
  }
  for (const Keyword& keyword : keywords) {
    if (chclass[static_cast<unsigned char>(keyword.text[0])] != ccLETTER) return false;
  }
  return true;
}());

// The code of the two-character operator first b, 0 if there is none.
int pairoperator(const TokenStart& first, unsigned char b) {
  if (first.second[0] == b) return first.pair[0];
  if (first.second[1] == b) return first.pair[1];
  return 0;
}

// ---------------------------------------------------------------- reader state

constexpr int srclineSize = 1000;
constexpr int pieceLength = 997;  // characters of the file taken by one line fetch

std::FILE* srcfile = nullptr;
std::array<char, srclineSize> srcline;
std::size_t lineptr;   // position of the next character to read
unsigned char curch;   // the lookahead character
std::size_t col;       // 1-based column of curch
std::size_t tokstart;  // position of the token being read

// The part of srcline that may hold a NUL since the last fetch: the piece's text, the NUL
// after it and the NULs that cut comments. Filled with line feeds before each fetch, so
// that the one NUL fgets puts after what it read is the last NUL in the line.
std::size_t dirty = srclineSize;

// Where the text fgets read ends: at its first NUL when that follows a line feed or fills
// the piece; otherwise the text stopped at the end of the file or holds a NUL of its own,
// and the NUL fgets added is the last one in the line.
std::size_t piecelength() {
  const std::size_t first = std::strlen(srcline.data());
  if (first == pieceLength || (first != 0 && srcline[first - 1] == '\n')) return first;
  const void* last = memrchr(srcline.data(), '\0', srcline.size());
  return static_cast<std::size_t>(static_cast<const char*>(last) - srcline.data());
}

// Reads the next piece of the file into srcline: the characters up to and including a
// line feed, at most pieceLength of them, ended by an added line feed; at the end of the
// file (or after a failed read) srcline holds the end-of-input mark alone. So every piece
// but the end mark ends with a line feed followed by a NUL: a scan that stops at the line
// feed never runs into the NUL or past the piece. Files, pipes and terminals are read
// alike, through stdio's buffer. A piece that holds a NUL or the byte 255 ends the run:
// either would end the reading of the source early and drop what follows.
[[gnu::noinline]] void fetchline() {
  std::fill_n(srcline.begin(), dirty, '\n');
  bool illegal = false;
  if (srcfile != nullptr && std::fgets(srcline.data(), pieceLength + 1, srcfile) != nullptr) {
    const std::size_t length = piecelength();
    illegal = std::memchr(srcline.data(), '\0', length) != nullptr ||
              std::memchr(srcline.data(), endOfInput, length) != nullptr;
    if (recording) notepiece(length, length != 0 && srcline[length - 1] == '\n');
    srcline[length] = '\n';
    srcline[length + 1] = '\0';
    dirty = length + 2;
  } else {
    srcline[0] = static_cast<char>(endOfInput);
    srcline[1] = '\0';
    dirty = 2;
  }
  lineptr = 0;
  col = 0;
  lineno = static_cast<int>(static_cast<unsigned>(lineno) + 1u);  // wraps after 2^32 lines, never overflows
  if (illegal) failat(lineno, "", msgIllegalCharacter);
}

unsigned char charat(std::size_t position) { return static_cast<unsigned char>(srcline[position]); }

// Advances the lookahead by one character. The end of input is permanent.
inline void readch() {
  if (curch == endOfInput) return;
  if (srcline[lineptr] == '\0') fetchline();
  curch = charat(lineptr);
  ++lineptr;
  col = lineptr;
}

// Moves the lookahead onto the character at position, which a scan reached from curch
// without passing the end of the piece: what readch does once for every character on the
// way there.
void readto(std::size_t position) {
  curch = charat(position);
  lineptr = position + 1;
  col = lineptr;
}

bool isnamechar(unsigned char c) { return isclass(c, ccLETTER) || isclass(c, ccDIGIT); }

// Skips blanks and // comments; a comment ends its line. The blanks are passed over in
// place, fetching the next piece wherever the scan meets the NUL after a piece's text.
void skipblank() {
  for (;;) {
    if (isclass(curch, ccBLANK)) {
      std::size_t p = lineptr;
      for (;;) {
        const unsigned char c = charat(p);
        if (c == '\0') {
          fetchline();
          p = 0;
        } else if (isclass(c, ccBLANK)) {
          ++p;
        } else {
          break;
        }
      }
      readto(p);
    }
    if (curch != '/' || charat(lineptr) != '/') return;
    srcline[lineptr] = '\0';
    readch();
  }
}

// Makes code the token and leaves curch on the first character after its length.
void finishtok(int code, std::size_t length) {
  token = code;
  lineptr = tokstart + length;
  readch();
}

// Copies srcline[first, end) into tokbuf, followed by a NUL.
void settext(std::size_t first, std::size_t end) {
  if (end <= first) failexit(msgEmptyToken);
  const std::size_t length = end - first;
  if (length >= tokbufSize) failexit(msgTokenTooLong);
  std::memcpy(tokbuf.data(), srcline.data() + first, length);
  tokbuf[length] = '\0';
}

// A keyword whose first character curch is: it must match in full and not run on into
// a letter or digit.
bool scankeyword(const Keyword& keyword) {
  for (std::size_t i = 1; i < keyword.text.size(); ++i) {
    readch();
    if (curch != static_cast<unsigned char>(keyword.text[i])) return false;
  }
  if (isnamechar(charat(lineptr))) return false;
  finishtok(keyword.code, keyword.text.size());
  return true;
}

// Recognises an operator, punctuation or keyword at tokstart; two-character operators are
// taken greedily.
bool scanop() {
  const TokenStart& start = tokstarts[curch];
  if (start.keyword >= 0) return scankeyword(keywords[static_cast<std::size_t>(start.keyword)]);
  if (start.single == 0) return false;
  if (start.second[0] != 0) {
    readch();
    const int pair = pairoperator(start, curch);
    if (pair != 0) {
      finishtok(pair, 2);
      return true;
    }
  }
  finishtok(start.single, 1);
  return true;
}

// A name or number from tokstart to the first character that is no letter or digit (for
// a number: no digit); the line feed that ends the piece stops both.
inline void scanword(int code) {
  std::size_t end = tokstart + 1;
  if (code == tkIDEN) {
    while (isnamechar(charat(end))) ++end;
  } else {
    while (isclass(charat(end), ccDIGIT)) ++end;
  }
  readto(end);
  settext(tokstart, end);
  token = code;
}

// A string literal closes on its own line.
[[gnu::noinline]] void scanstring() {
  std::size_t p = tokstart + 1;
  for (unsigned char c = charat(p); c != '"' && c != '\n' && c != endOfInput; c = charat(p)) ++p;
  readto(p);
  if (curch != '"') failexit(msgEmptyToken);
  settext(tokstart + 1, lineptr - 1);
  readch();
  token = tkSTRING;
}

// ---------------------------------------------------------------- string literals

// The character code of the (at most three) characters after a backslash, read as a
// C text-to-integer conversion reads them: blanks, a sign, then digits up to the first
// other character; 0 if there are none. The low 8 bits are the character.
char escapecode(std::string_view digits) {
  std::size_t k = 0;
  while (k < digits.size() && (digits[k] == ' ' || (digits[k] >= '\t' && digits[k] <= '\r'))) ++k;
  bool negative = false;
  if (k < digits.size() && (digits[k] == '+' || digits[k] == '-')) negative = digits[k++] == '-';
  unsigned value = 0;
  for (; k < digits.size() && digits[k] >= '0' && digits[k] <= '9'; ++k) {
    value = value * 10 + static_cast<unsigned>(digits[k] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<char>(value & 0xFFu);
}

}  // namespace

void errexit(std::string_view message) { failat(lineno, tokbuf.data(), message); }

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      const std::string_view rest = text.substr(i + 1);
      if (!rest.empty() && (rest[0] == 'n' || rest[0] == 't')) {
        c = rest[0] == 'n' ? '\n' : '\t';
        ++i;
      } else {
        // The next three characters (what is left of them at the end of the text).
        const std::string_view digits = rest.substr(0, 3);
        c = escapecode(digits);
        i += digits.size();
      }
    }
    if (c == '\0') break;
    out += c;
  }
  return out;
}

std::vector<PieceStart> piecestarts(std::FILE* file) {
  std::vector<PieceStart> starts{{0, 0}};
  std::array<char, srclineSize> piece;
  PieceStart next{1, 0};
  while (std::fgets(piece.data(), pieceLength + 1, file) != nullptr) {
    starts.push_back(next);
    const std::size_t length = std::strlen(piece.data());
    if (length != 0 && piece[length - 1] == '\n') {
      next = PieceStart{next.line + 1, 0};
    } else {
      next.offset += length;
    }
  }
  return starts;
}

void startsource(std::FILE* file) {
  srcfile = file;
  curch = 0;
  srcline[0] = '\0';
  lineptr = 0;
  readch();
  lex();
}

namespace {

// Reads one raw token.
inline void scantoken() {
  skipblank();
  tokcol = col;
  if (curch == endOfInput) {
    token = tkEOF;
    return;
  }
  tokstart = lineptr - 1;
  if (scanop()) return;
  // No keyword or operator: back to the token's start, which a keyword's scan may have left.
  lineptr = tokstart;
  readch();
  switch (chclass[curch]) {
    case ccDIGIT: scanword(tkNUMBER); break;
    case ccQUOTE: scanstring(); break;
    case ccLETTER:
      scanword(tkIDEN);
      if (lineptr - 1 - tokstart > maxNameLength) errexit(msgNameTooLong);
      break;
    default:
      token = tkERROR;  // the reader stays on the character
      break;
  }
}

}  // namespace

void lex() {
  scantoken();
  if (recording && token != tkEOF && token != tkERROR) {
    notetoken(token, lineno, tokcol, std::string_view(srcline.data() + tokstart, lineptr - 1 - tokstart));
  }
}

void resetlexer() {
  srcfile = nullptr;
  srcline.fill('\0');
  dirty = srclineSize;
  lineptr = 0;
  curch = 0;
  col = 0;
  tokstart = 0;
  token = 0;
  tokbuf.fill('\0');
  tokcol = 0;
  lineno = 0;
}

}  // namespace compiler
