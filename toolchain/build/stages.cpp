#include "build/stages.hpp"

#include <cstdio>
#include <memory>

#include "assembler/asmerror.hpp"
#include "assembler/asmstate.hpp"
#include "assembler/listing.hpp"
#include "assembler/objfile.hpp"
#include "assembler/passes.hpp"
#include "assembler/reader.hpp"
#include "compiler/driver.hpp"
#include "compiler/layout.hpp"
#include "compiler/lexer.hpp"
#include "compiler/output.hpp"
#include "compiler/parser.hpp"
#include "compiler/symtab.hpp"
#include "build/fromcompiler.hpp"
#include "build/program.hpp"
#include "exit.hpp"
#include "text/memfile.hpp"

namespace toolchain {

namespace {

// Where the compiler stood when its message ended the run.
CompileStop compilestop(bool generating) {
  CompileStop s;
  s.message = compiler::errormessage;
  s.located = compiler::errorlocated;
  s.site = static_cast<int>(compiler::errsite);
  s.name = compiler::lastname();
  s.line = compiler::lineno;
  s.column = compiler::tokcol;
  s.token = compiler::tokbuf.data();
  s.layout = compiler::layouttoken();
  s.generating = generating;
  s.origin = originfrom(compiler::record.current);
  s.driver = compiler::readingdriver();
  if (generating && s.driver) {
    // The code is written after the driver was read: the stop is the driver's when the
    // function being written is.
    s.driver = false;
    for (const compiler::Definition& d : compiler::record.definitions) {
      if (d.symbol == s.origin.function) s.driver = d.driver;
    }
  }
  for (int n = 1; n <= compiler::localcount(); ++n) s.locals.emplace_back(compiler::symname(compiler::localBase + n));
  return s;
}

// The compiler's globals, read from its symbol table after a compilation.
void readsymbols(Compiled& c) {
  c.symbols.assign(1, Symbol{});
  for (int i = 1; i <= compiler::nglobal; ++i) {
    const int type = compiler::symtype(i);
    const SymbolKind kind = type == compiler::symSCALAR  ? SymbolKind::scalar
                            : type == compiler::symARRAY ? SymbolKind::array
                            : type == compiler::symCONST ? SymbolKind::constant
                            : type == compiler::symFUNC  ? SymbolKind::function
                            : type == compiler::symMACRO ? SymbolKind::macro
                                                         : SymbolKind::none;
    const bool valued = kind == SymbolKind::scalar || kind == SymbolKind::array || kind == SymbolKind::constant;
    c.symbols.push_back(Symbol{std::string(compiler::symname(i)), kind, valued ? compiler::symref(i) : 0,
                               kind == SymbolKind::constant ? 0 : compiler::symarity(i)});
    if (type == compiler::symSCALAR || type == compiler::symARRAY) {
      c.globals.push_back(Global{std::string(compiler::symname(i)), compiler::symref(i), compiler::symarity(i),
                                 type == compiler::symARRAY});
    }
  }
}

// The kind of a word by the lexer's code.
LexemeKind lexemekind(int code) {
  if (code == compiler::tkIDEN) return LexemeKind::name;
  if (code == compiler::tkNUMBER) return LexemeKind::number;
  if (code == compiler::tkSTRING) return LexemeKind::string;
  if (code >= compiler::tkIF && code <= compiler::tkSYSCALL) return LexemeKind::keyword;
  return LexemeKind::word;
}

// The words the lexer noted, placed in the text.
std::vector<Lexeme> lexemesfrom(const std::vector<PieceStart>& pieces) {
  std::vector<Lexeme> list;
  list.reserve(compiler::record.tokens.size());
  for (const compiler::RawToken& t : compiler::record.tokens) {
    list.push_back(Lexeme{lexemekind(t.code), t.text, textplace(pieces, t.piece, t.column)});
  }
  return list;
}

// The words of the whole source, the lexer alone reading it: after a compilation that stopped,
// so that an editor still finds the names below the mistake (up to a character that starts
// no word, or a name too long).
void lexall(std::string_view source) {
  compiler::record.tokens.clear();
  compiler::record.driver = false;
  compiler::resetlexer();
  const MemIn in(source);
  try {
    for (compiler::startsource(in.file()); compiler::token != compiler::tkEOF && compiler::token != compiler::tkERROR;) {
      compiler::lex();
    }
  } catch (const vorn::Exit&) {
    // The words before the lexer's message stand.
  }
  compiler::resetlexer();
}

}  // namespace

Compiled compiletext(std::string_view source, std::optional<std::string_view> driver) {
  MemOut out;
  Compiled result;
  compiler::recording = true;
  compiler::resetcompiler();
  compiler::setoutput(out.file());
  {
    const MemIn in(source);
    const std::unique_ptr<MemIn> main = driver ? std::make_unique<MemIn>(*driver) : nullptr;
    try {
      compiler::compilesource(in.file(), main ? main->file() : nullptr);
    } catch (const vorn::Exit& e) {
      result.status = e.status;
      result.stop = compilestop(compiler::generating());
    }
  }
  result.text = out.text();
  for (const compiler::LineOrigin& o : compiler::lineorigins(result.text)) result.origins.push_back(originfrom(o));
  for (const compiler::Definition& d : compiler::record.definitions) result.definitions.push_back(definitionfrom(d));
  for (const compiler::GlobalPlace& g : compiler::record.globals) {
    result.globalplaces.push_back(GlobalPlace{g.symbol, placefrom(g.place)});
  }
  readsymbols(result);
  if (result.status == 0) {
    result.pieces = piecesfrom(compiler::record.pieces);  // the compiler read it all, once
  } else {
    // A compilation that stopped read only so far; the diagnostic may speak of any line.
    const MemIn again(source);
    result.pieces = piecesfrom(compiler::piecestarts(again.file()));
  }
  if (driver) {
    const MemIn main(*driver);
    result.driverpieces = piecesfrom(compiler::piecestarts(main.file()));
  }
  if (result.status != 0) lexall(source);
  result.lexemes = lexemesfrom(result.pieces);
  if (result.status == 0) result.facts = collectfacts(result.pieces, driver.has_value());
  compiler::recording = false;
  return result;
}

Assembled assembletext(std::string_view text) {
  MemOut messages;
  MemOut listing;
  MemOut object;
  Assembled result;
  vornax::asmreset(messages.file());
  {
    const MemIn in(text);
    vornax::as.input = in.file();
    vornax::as.listing = listing.file();
    try {
      vornax::assemble();
      vornax::flushlisting();
      vornax::writeobject(object.file());
    } catch (const vorn::Exit& e) {
      result.status = e.status;
      result.stop = AssembleStop{std::string(vornax::as.message), vornax::as.pass, vornax::as.lineno,
                                 std::string(vornax::as.curtoken.view())};
    }
    vornax::as.input = nullptr;
    vornax::as.listing = nullptr;
  }
  result.messages = messages.text();
  result.listing = listing.text();
  if (result.status == 0) result.object = object.text();

  // The lines of the text, as the reader cut it into pieces.
  const MemIn again(text);
  const std::vector<int> lines = vornax::piecelines(again.file());
  const auto lineof = [&](int piece) {
    return piece >= 0 && static_cast<std::size_t>(piece) < lines.size() ? lines[static_cast<std::size_t>(piece)] : 0;
  };
  if (result.stop && result.stop->pass == 1) result.stop->line = lineof(result.stop->line);
  result.codestart = vornax::as.codestart;
  for (std::int32_t a = vornax::as.codestart; a < vornax::as.loc; ++a) {
    result.lines.push_back(lineof(vornax::as.codepiece[static_cast<std::size_t>(a)]));
  }
  for (const vornax::AsmSymbol& s : vornax::as.table) {
    if (s.namelen > 0 && s.tag == vornax::tagName && s.value != vornax::NOVALUE) {
      result.names.push_back(Label{std::string(s.view()), s.value});
    }
  }
  for (const int piece : vornax::as.listpieces) result.listed.push_back(lineof(piece));
  result.datastart = vornax::as.datastart;
  result.dataend = vornax::as.dataloc;
  for (const std::size_t slot : vornax::as.labels) {
    const vornax::AsmSymbol& s = vornax::as.table[slot];
    result.labels.push_back(Label{std::string(s.view()), s.value});
  }
  return result;
}

}  // namespace toolchain
