#include "driver.hpp"

#include <new>

#include "cells.hpp"
#include "codegen.hpp"
#include "isa.hpp"
#include "layout.hpp"
#include "lexer.hpp"
#include "messages.hpp"
#include "output.hpp"
#include "parser.hpp"
#include "record.hpp"
#include "symtab.hpp"

namespace compiler {

namespace {

bool writing = false;  // the whole source is read: the code is being written

// Parses a whole source from its first line; "syntax" if it stops before its end.
void parse(std::FILE* source) {
  startsource(source);
  startlayout();
  if (!program()) {
    errsite = esProgram;
    errexit(msgSyntax);
  }
}

// The register aliases and every global variable with its data address.
void writeheader() {
  emitline(".symbol");
  for (const isa::RegisterAlias& alias : isa::aliases) emitline(" ", alias.name, " ", alias.number);
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symSCALAR || symtype(i) == symARRAY) emitline(" ", symname(i), " ", symref(i));
  }
}

// Sets the frame and stack pointers, calls main and stops the core when it returns.
void writestartup() {
  emitline(".code ", isa::codeStart);
  emitline(" mov fp #", isa::frameStart);
  emitline(" mov sp #", isa::stackStart);
  emitline(" jal rads main");
  emitline(" trap r0 #", isa::trapSTOP);
}

// Every function in the order its definition began; macros write no code of their own.
void genfunctions() {
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symFUNC) genex(symref(i));
  }
}

// Where the data section starts, and the end of the program.
void writetrailer() {
  emitline(".data ", isa::dataStart);
  emitline(".end");
}

}  // namespace

void resetcompiler() {
  resetoutput();
  resetlexer();
  resetlayout();
  resetcells();
  resetsymtab();
  resetparser();
  resetcodegen();
  resetrecord();
  writing = false;
}

std::FILE* opensource(int argc, char** argv) {
  if (argc < 2) {
    writemessage(msgUsage);
    return nullptr;
  }
  std::FILE* source = std::fopen(argv[1], "r");
  // A directory opens but cannot be read.
  if (source != nullptr) {
    const int first = std::getc(source);
    if (first == EOF && std::ferror(source)) {
      std::fclose(source);
      source = nullptr;
    } else {
      std::ungetc(first, source);
    }
  }
  if (source == nullptr) writemessage(msgCannotOpen, argv[1]);
  return source;
}

bool readingdriver() { return record.driver; }

bool generating() { return writing; }

void compilesource(std::FILE* source, std::FILE* driver) {
  try {
    dropmain = driver != nullptr;
    parse(source);
    if (driver != nullptr) {
      // The driver's lines are counted from its own first line.
      dropmain = false;
      record.driver = true;
      resetlayout();
      lineno = 0;
      parse(driver);
    }
    writing = true;
    if (recording) setorigin(LineOrigin{});
    writeheader();
    writestartup();
    genfunctions();
    if (recording) setorigin(LineOrigin{});
    writetrailer();
  } catch (const std::bad_alloc&) {
    failexit(msgMemoryExhausted);  // a run under a memory limit ends with a message, as any other
  }
}

}  // namespace compiler
