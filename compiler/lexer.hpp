// The source reader and the lexer: reads the source a line at a time and turns it into
// raw tokens (the layout filter turns line ends and indentation into tokens of their own).
// Also the token codes, which the syntax trees share as their node kinds, and their texts,
// and the decoding of a string literal's escapes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace compiler {

// One code space for the lexer's tokens, the layout filter's block tokens and the node
// kinds of the syntax tree.
enum TokenCode : int {
  tkIDEN = 10,
  tkNUMBER = 11,
  tkSTRING = 12,
  tkEOF = 13,
  tkERROR = 15,   // a character that starts no token
  tkBOTTOM = 49,  // bottom marker of the operator stack, never a token
  tkSTAR = 50,
  tkSLASH = 51,
  tkMINUS = 52,
  tkPLUS = 53,
  tkEQ = 54,
  tkEQEQ = 55,
  tkAMP = 56,
  tkANDAND = 57,
  tkBAR = 58,
  tkOROR = 59,
  tkNOT = 60,
  tkNE = 61,
  tkLT = 62,
  tkLE = 63,
  tkGT = 64,
  tkGE = 65,
  tkSHL = 66,
  tkSHR = 67,
  tkPERCENT = 68,
  tkCARET = 69,
  tkCOMMA = 70,
  tkSEMI = 71,
  tkLPAREN = 72,
  tkRPAREN = 73,
  tkLBRACKET = 74,
  tkRBRACKET = 75,
  tkLBRACE = 76,
  tkRBRACE = 77,
  tkIF = 78,
  tkELSE = 79,
  tkWHILE = 80,
  tkRETURN = 81,
  tkPRINT = 82,
  tkDEF = 83,
  tkSYSCALL = 84,
  tkFUN = 85,  // node kinds from here on; the lexer never makes them
  tkCALL = 86,
  tkDO = 87,
  tkVEC = 88,
  tkMAC = 89,
  tkNEG = 90,  // a text only: prefix minus builds a tkMINUS node
  tkLNOT = 91,
  tkDEREF = 92,
  tkADDR = 93,
};

// The texts of codes firstText..lastText, at most 7 characters each. The texts of the
// operator and punctuation tokens (up to tkRBRACE) are also their spellings in the source.
inline constexpr int firstText = tkSTAR;
inline constexpr int lastText = tkADDR;
inline constexpr int lastOperator = tkRBRACE;

struct TokenText {
  TokenCode code;
  std::string_view text;
};

// The token text table, in code order from firstText.
// clang-format off
inline constexpr std::array<TokenText, lastText - firstText + 1> toktext = {{
    // code        text
    {tkSTAR,      "*"},
    {tkSLASH,     "/"},
    {tkMINUS,     "-"},
    {tkPLUS,      "+"},
    {tkEQ,        "="},
    {tkEQEQ,      "=="},
    {tkAMP,       "&"},
    {tkANDAND,    "&&"},
    {tkBAR,       "|"},
    {tkOROR,      "||"},
    {tkNOT,       "!"},
    {tkNE,        "!="},
    {tkLT,        "<"},
    {tkLE,        "<="},
    {tkGT,        ">"},
    {tkGE,        ">="},
    {tkSHL,       "<<"},
    {tkSHR,       ">>"},
    {tkPERCENT,   "%"},
    {tkCARET,     "^"},
    {tkCOMMA,     ","},
    {tkSEMI,      ";"},
    {tkLPAREN,    "("},
    {tkRPAREN,    ")"},
    {tkLBRACKET,  "["},
    {tkRBRACKET,  "]"},
    {tkLBRACE,    "{"},
    {tkRBRACE,    "}"},
    {tkIF,        "if"},
    {tkELSE,      "else"},
    {tkWHILE,     "while"},
    {tkRETURN,    "return"},
    {tkPRINT,     "print"},
    {tkDEF,       "def"},
    {tkSYSCALL,   "sys"},  // written "syscall" in the source
    {tkFUN,       "fun"},
    {tkCALL,      "call"},
    {tkDO,        "do"},
    {tkVEC,       "vec"},
    {tkMAC,       "mac"},
    {tkNEG,       "-"},
    {tkLNOT,      "!"},
    {tkDEREF,     "*"},
    {tkADDR,      "&"},
}};
// clang-format on
static_assert([] {
  for (std::size_t i = 0; i < toktext.size(); ++i) {
    const TokenText& entry = toktext[i];
    if (entry.code != firstText + static_cast<int>(i)) return false;
    if (entry.text.empty() || entry.text.size() > 7) return false;
  }
  return true;
}());

// The text of a code from firstText to lastText; empty for any other code.
constexpr std::string_view tokentext(int code) {
  if (code < firstText || code > lastText) return {};
  return toktext[static_cast<std::size_t>(code - firstText)].text;
}

// The keywords, as written in the source.
struct Keyword {
  std::string_view text;
  TokenCode code;
};
// clang-format off
inline constexpr std::array<Keyword, 7> keywords = {{
    {"if", tkIF},
    {"else", tkELSE},
    {"while", tkWHILE},
    {"return", tkRETURN},
    {"print", tkPRINT},
    {"def", tkDEF},
    {"syscall", tkSYSCALL},
}};
// clang-format on

inline constexpr std::size_t tokbufSize = 256;    // token texts of up to 255 characters
inline constexpr std::size_t maxNameLength = 31;  // what a symbol's name field holds

// The token state that the layout filter, the parser and errexit read.
extern int token;                            // code of the current token
extern std::array<char, tokbufSize> tokbuf;  // latest identifier, number or string text
extern std::size_t tokcol;                   // column of the current token's first character
extern int lineno;                           // line fetches so far, end of input included

// The compiler's error exit: "line %d near '%s' : %s" with the line number and the
// latest token text, then the run ends with the error status (output.hpp's failat).
[[noreturn]] void errexit(std::string_view message);

// A string literal's text as print writes it: \n, \t and \ddd decoded, cut at the
// first zero character.
std::string unescape(std::string_view text);

// Starts reading an open source file: fetches line 1 and reads the first token.
void startsource(std::FILE* file);
// Reads one raw token.
void lex();

// Where each piece of a source lies, as the reader cuts it (a line longer than a piece is
// read as several): by the piece's number from 1, its line of the text from 1 and the
// column in that line where the piece begins, less one.
struct PieceStart {
  int line;
  std::size_t offset;
};
std::vector<PieceStart> piecestarts(std::FILE* file);

void resetlexer();

}  // namespace compiler
