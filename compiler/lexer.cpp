#include "lexer.hpp"

#include <cstring>

#include "output.hpp"

int token;
std::array<char, tokbufSize> tokbuf;
int tokcol;
int lineno;

namespace {

// ---------------------------------------------------------------- character classes

enum CharClass : std::uint8_t {
  ccBLANK,   // control characters, the blank, and codes 128..254
  ccLETTER,  // A-Z, a-z and the underscore
  ccDIGIT,
  ccQUOTE,   // the double quote
  ccOTHER,   // the other printable characters, 127 and the end-of-input mark 255
};

constexpr unsigned char endOfInput = 255;

constexpr std::array<std::uint8_t, 256> chclass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t cls = ccOTHER;
    if (c <= ' ' || (c >= 128 && c < endOfInput)) {
      cls = ccBLANK;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      cls = ccLETTER;
    } else if (c >= '0' && c <= '9') {
      cls = ccDIGIT;
    } else if (c == '"') {
      cls = ccQUOTE;
    }
    table[static_cast<std::size_t>(c)] = cls;
  }
  return table;
}();

bool isclass(unsigned char c, CharClass cls) { return chclass[c] == cls; }

// ---------------------------------------------------------------- operator spellings

// For each first character: the code of the one-character operator it spells (0 if none)
// and whether a two-character operator starts with it, both read from the token texts.
struct OpStart {
  int single = 0;
  bool pairs = false;
};

constexpr std::array<OpStart, 256> opstart = [] {
  std::array<OpStart, 256> table{};
  for (int code = firstText; code <= lastOperator; ++code) {
    const std::string_view text = tokentext(code);
    auto& entry = table[static_cast<unsigned char>(text[0])];
    if (text.size() == 1) {
      entry.single = code;
    } else {
      entry.pairs = true;
    }
  }
  return table;
}();
static_assert([] {
  for (const OpStart& entry : opstart) {
    if (entry.pairs && entry.single == 0) return false;  // every pair's first character is an operator
  }
  return true;
}());

// The code of the two-character operator a b, 0 if there is none.
int pairoperator(char a, char b) {
  for (int code = firstText; code <= lastOperator; ++code) {
    const std::string_view text = tokentext(code);
    if (text.size() == 2 && text[0] == a && text[1] == b) return code;
  }
  return 0;
}

// ---------------------------------------------------------------- reader state

constexpr int srclineSize = 1000;
constexpr int pieceLength = 997;  // characters of the file taken by one line fetch

std::FILE* srcfile = nullptr;
std::array<char, srclineSize> srcline;
int lineptr;          // position of the next character to read
unsigned char curch;  // the lookahead character
int col;              // 1-based column of curch
int tokstart;         // position of the token being read

// Reads the next piece of the file into srcline, ended by an added line feed; at the end
// of the file srcline holds the end-of-input mark alone.
void fetchline() {
  if (srcfile != nullptr && std::fgets(srcline.data(), pieceLength + 1, srcfile) != nullptr) {
    const std::size_t length = std::strlen(srcline.data());  // a NUL in the piece cuts it
    srcline[length] = '\n';
    srcline[length + 1] = '\0';
  } else {
    srcline[0] = static_cast<char>(endOfInput);
    srcline[1] = '\0';
  }
  lineptr = 0;
  col = 0;
  ++lineno;
}

// Advances the lookahead by one character. The end of input is permanent.
void readch() {
  if (curch == endOfInput) return;
  if (srcline[static_cast<std::size_t>(lineptr)] == '\0') fetchline();
  curch = static_cast<unsigned char>(srcline[static_cast<std::size_t>(lineptr)]);
  ++lineptr;
  col = lineptr;
}

unsigned char charat(int position) {
  return static_cast<unsigned char>(srcline[static_cast<std::size_t>(position)]);
}

// Skips blanks and // comments; a comment ends its line.
void skipblank() {
  for (;;) {
    while (isclass(curch, ccBLANK)) readch();
    if (curch != '/' || charat(lineptr) != '/') return;
    srcline[static_cast<std::size_t>(lineptr)] = '\0';
    readch();
  }
}

// Makes code the token and leaves curch on the first character after its length.
void finishtok(int code, int length) {
  token = code;
  lineptr = tokstart + length;
  readch();
}

// Copies srcline[first, end) into tokbuf.
void settext(int first, int end) {
  const int length = end - first;
  if (length <= 0) failexit("lex error token length = 0");
  if (length >= tokbufSize) failexit("error token too long > 256 char");
  std::memcpy(tokbuf.data(), srcline.data() + first, static_cast<std::size_t>(length));
  tokbuf[static_cast<std::size_t>(length)] = '\0';
}

// A keyword whose first character curch is: it must match in full and not run on into
// a letter or digit.
bool scankeyword(const Keyword& keyword) {
  for (std::size_t i = 1; i < keyword.text.size(); ++i) {
    readch();
    if (curch != static_cast<unsigned char>(keyword.text[i])) return false;
  }
  const unsigned char after = charat(lineptr);
  if (isclass(after, ccLETTER) || isclass(after, ccDIGIT)) return false;
  finishtok(keyword.code, static_cast<int>(keyword.text.size()));
  return true;
}

// Recognises an operator, punctuation or keyword at tokstart; two-character operators are
// taken greedily.
bool scanop() {
  const unsigned char first = curch;
  for (const Keyword& keyword : keywords) {
    if (static_cast<unsigned char>(keyword.text[0]) == first) return scankeyword(keyword);
  }
  const OpStart& start = opstart[first];
  if (start.single == 0) return false;
  if (start.pairs) {
    readch();
    const int pair = pairoperator(static_cast<char>(first), static_cast<char>(curch));
    if (pair != 0) {
      finishtok(pair, 2);
      return true;
    }
  }
  finishtok(start.single, 1);
  return true;
}

// A string literal closes on its own line.
void scanstring() {
  do {
    readch();
  } while (curch != '"' && curch != '\n' && curch != endOfInput);
  if (curch != '"') failexit("lex error token length = 0");
  settext(tokstart + 1, lineptr - 1);
  readch();
  token = tkSTRING;
}

}  // namespace

void startsource(std::FILE* file) {
  srcfile = file;
  curch = 0;
  srcline[0] = '\0';
  lineptr = 0;
  readch();
  lex();
}

void lex() {
  skipblank();
  tokcol = col;
  if (curch == endOfInput) {
    token = tkEOF;
    return;
  }
  tokstart = lineptr - 1;
  if (scanop()) return;
  lineptr = tokstart;
  readch();
  switch (chclass[curch]) {
    case ccDIGIT:
      while (isclass(curch, ccDIGIT)) readch();
      settext(tokstart, lineptr - 1);
      token = tkNUMBER;
      break;
    case ccQUOTE:
      scanstring();
      break;
    case ccLETTER:
      while (isclass(curch, ccLETTER) || isclass(curch, ccDIGIT)) readch();
      settext(tokstart, lineptr - 1);
      token = tkIDEN;
      if (lineptr - 1 - tokstart > maxNameLength) errexit("name too long");
      break;
    default:
      token = tkERROR;  // the reader stays on the character
      break;
  }
}

void resetlexer() {
  srcfile = nullptr;
  srcline.fill('\0');
  lineptr = 0;
  curch = 0;
  col = 0;
  tokstart = 0;
  token = 0;
  tokbuf.fill('\0');
  tokcol = 0;
  lineno = 0;
}
