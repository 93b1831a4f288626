// A source's tokens as the compiler's lexer reads them, with the line each stands on: for
// comparing programs by their code rather than their text (comments and blanks are no tokens).
// Each name is given its kind and no spelling: a function's when "(" follows it, a variable's
// otherwise; keywords, operators, numbers and strings are themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolchain {

enum class TokenKind : std::uint8_t {
  variable,  // a name not followed by "("
  function,  // a name followed by "(": a call, a definition, a declaration
  number,
  string,
  word,     // a keyword, an operator or a punctuation mark: `code` tells which
  lineend,  // after the last token of a line
};

struct Token {
  TokenKind kind = TokenKind::word;
  int code = 0;            // with TokenKind::word, the lexer's code of the token
  std::string text;        // a number's digits, a string's text between its quotes; empty for the rest
  int line = 0;            // the line of the source (from 1) the token stands on
  std::size_t column = 0;  // its column in that line, from 1 (a definition's name stands at 1)
};

// The tokens of a source, a line end after each line that holds one. A source the lexer stops
// in (a character that starts no token, a name or string too long) gives its tokens up to there.
std::vector<Token> sourcetokens(std::string_view source);

}  // namespace toolchain
