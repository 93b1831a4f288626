/*
 * Runs the compiler and the assembler as library calls on text in memory. Both keep their working
 * state in namespace-level variables, so each entry point resets that state, points the library at
 * memory streams, runs it, and copies what it left behind into the result. A message that ends a
 * stage arrives as a thrown vorn::Exit, which becomes a status and a stop record. Runs share this
 * state and must not overlap.
 */
#include "stages.hpp"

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
#include "compiler/symtab.hpp"
#include "exit.hpp"
#include "memfile.hpp"

namespace toolchain {

namespace {

// Where the compiler stood when its message ended the run.
CompileStop compilestop(bool generating) {
  // These globals still stand where the throw left them, so this belongs in the catch block,
  // before another compiler call can move them.
  CompileStop s;
  s.message = compiler::errormessage;
  s.located = compiler::errorlocated;
  s.site = compiler::errsite;
  s.name = compiler::lastname();
  s.line = compiler::lineno;
  s.column = compiler::tokcol;
  s.token = compiler::tokbuf.data();
  s.layout = compiler::layouttoken();
  s.generating = generating;
  s.origin = compiler::record.current;
  s.driver = compiler::readingdriver();
  return s;
}

// The compiler's globals, read from its symbol table after a compilation.
void readsymbols(Compiled& c) {
  // The compiler numbers globals from 1. An empty entry at 0 keeps symbols[i] equal to global i:
  // with two globals the vector has three entries.
  c.symbols.assign(1, "");
  for (int i = 1; i <= compiler::nglobal; ++i) {
    c.symbols.emplace_back(compiler::symname(i));
    const int type = compiler::symtype(i);
    if (type == compiler::symSCALAR || type == compiler::symARRAY) {
      c.globals.push_back(Global{std::string(compiler::symname(i)), compiler::symref(i), compiler::symarity(i),
                                 type == compiler::symARRAY});
    }
  }
}

}  // namespace

Compiled compiletext(std::string_view source, std::optional<std::string_view> driver) {
  MemOut out;
  Compiled result;
  // Recording stays on until the pieces and facts have been collected, and is switched off just
  // before the return.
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
  // Taken after a failure too: the text then ends where the message cut it off, and the origins
  // cover just that part.
  result.text = out.text();
  result.origins = compiler::lineorigins(result.text);
  result.definitions = compiler::record.definitions;
  result.globalplaces = compiler::record.globals;
  readsymbols(result);
  {
    // The compilation has consumed its own stream, so the pieces are cut from a fresh one.
    const MemIn again(source);
    result.pieces = compiler::piecestarts(again.file());
  }
  if (result.status == 0) result.facts = collectfacts(source, result.pieces);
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
    // The input stream dies with this block, and the global state would keep a dangling pointer to
    // it.
    vornax::as.input = nullptr;
    vornax::as.listing = nullptr;
  }
  result.messages = messages.text();
  result.listing = listing.text();
  // After a failure the object stays empty, even if part of it had been written.
  if (result.status == 0) result.object = object.text();

  // The lines of the text, as the reader cut it into pieces.
  const MemIn again(text);
  const std::vector<int> lines = vornax::piecelines(again.file());
  // Maps a piece number to its line, or to 0 when out of range: with lines {1, 1, 2}, piece 2
  // gives 2 and piece 3 gives 0.
  const auto lineof = [&](int piece) {
    return piece >= 0 && static_cast<std::size_t>(piece) < lines.size() ? lines[static_cast<std::size_t>(piece)] : 0;
  };
  // In pass 1 the stop's line still holds a piece number; it becomes a line here.
  if (result.stop && result.stop->pass == 1) result.stop->line = lineof(result.stop->line);
  result.codestart = vornax::as.codestart;
  // One entry per code address, so address a is found at lines[a - codestart].
  for (std::int32_t a = vornax::as.codestart; a < vornax::as.loc; ++a) {
    result.lines.push_back(lineof(vornax::as.codepiece[static_cast<std::size_t>(a)]));
  }
  for (const std::size_t slot : vornax::as.labels) {
    const vornax::AsmSymbol& s = vornax::as.table[slot];
    result.labels.push_back(Label{std::string(s.view()), s.value});
  }
  return result;
}

}  // namespace toolchain
