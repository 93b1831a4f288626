#include "build/tokens.hpp"

#include "build/fromcompiler.hpp"
#include "build/program.hpp"
#include "compiler/lexer.hpp"
#include "compiler/output.hpp"
#include "exit.hpp"
#include "text/lines.hpp"
#include "text/memfile.hpp"

namespace toolchain {

namespace {

// The end of the line the last token stands on.
void lineend(std::vector<Token>& tokens) {
  const Token& last = tokens.back();
  tokens.push_back(Token{TokenKind::lineend, 0, "", last.line, last.column + 1});
}

}  // namespace

std::vector<Token> sourcetokens(std::string_view source) {
  std::vector<PieceStart> pieces;
  {
    const MemIn in(source);
    pieces = piecesfrom(compiler::piecestarts(in.file()));
  }
  // The lexer's error exit prints its message: into a stream of no one's.
  MemOut swallowed;
  std::FILE* sink = compiler::outfile();
  compiler::setoutput(swallowed.file());
  std::vector<Token> tokens;
  const MemIn in(source);
  compiler::resetlexer();
  try {
    for (compiler::startsource(in.file()); compiler::token != compiler::tkEOF && compiler::token != compiler::tkERROR;
         compiler::lex()) {
      const Place at = textplace(pieces, compiler::lineno, compiler::tokcol);
      if (!tokens.empty() && tokens.back().line != at.line) lineend(tokens);
      Token t{TokenKind::word, compiler::token, "", at.line, at.column};
      if (compiler::token == compiler::tkNUMBER || compiler::token == compiler::tkSTRING) {
        t.kind = compiler::token == compiler::tkNUMBER ? TokenKind::number : TokenKind::string;
        t.text = compiler::tokbuf.data();
      } else if (compiler::token == compiler::tkIDEN) {
        t.kind = TokenKind::variable;
      }
      if (t.kind == TokenKind::word && t.code == compiler::tkLPAREN && !tokens.empty() &&
          tokens.back().kind == TokenKind::variable) {
        tokens.back().kind = TokenKind::function;
      }
      tokens.push_back(std::move(t));
    }
  } catch (const vorn::Exit&) {
    // The tokens before the lexer's message stand.
  }
  if (!tokens.empty()) lineend(tokens);
  compiler::resetlexer();
  compiler::setoutput(sink);
  return tokens;
}

}  // namespace toolchain
