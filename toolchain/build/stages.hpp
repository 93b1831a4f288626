// The three programs' stages run in this process on text in memory: compile's standard
// output and exit status for a source, vornax's messages, object file and listing for an
// assembly text. No child process and no file: what each library writes goes to a stream
// in memory, and what it reads comes from one. Besides their output the stages keep what
// the front end needs to speak of the program: where a stage stopped, and where each line
// and each word came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/record.hpp"
#include "diagnose/facts.hpp"

namespace toolchain {

// Where compile stopped with a message.
struct CompileStop {
  std::string message;                          // the text compile passed to its error exit
  bool located = false;                         // printed as "line %d near '%s' : %s"
  int site = 0;                                 // the parser's site of the message (0: none)
  std::string name;                             // the name the parser took last (a callee, a variable)
  int line = 0;                                 // the reader's line
  std::size_t column = 0;                       // the current token's column
  std::string token;                            // the latest name, number or string
  bool layout = false;                          // the current token was made of a line end or an indentation
  bool generating = false;                      // the message came while the code was written
  LineOrigin origin;                            // what the generator was at
  bool driver = false;                          // the stop lies in a driver's main: read or written
  std::vector<std::string> locals;              // of the definition being read: its parameters, then its locals
};

// What a global name of a compiled program stands for.
enum class SymbolKind { none, scalar, array, constant, function, macro };

// A global name as the compiler's symbol table holds it after a compilation.
struct Symbol {
  std::string name;
  SymbolKind kind = SymbolKind::none;
  std::int32_t value = 0;  // a variable's address, a constant's value; 0 for the rest
  int arity = 0;           // an array's words, a function's or macro's parameters
};

// A global variable of a compiled program.
struct Global {
  std::string name;
  std::int32_t address = 0;
  std::int32_t words = 1;
  bool array = false;
};

struct Compiled {
  std::string text;  // compile's standard output: the assembly text, or what it wrote before its message
  int status = 0;    // compile's exit status: 0, or -1 after a message
  std::optional<CompileStop> stop;
  std::vector<LineOrigin> origins;  // of each line of text, from 0
  std::vector<Definition> definitions;
  std::vector<Global> globals;
  std::vector<GlobalPlace> globalplaces;
  std::vector<Symbol> symbols;               // every global name by its index from 1 (functions among them)
  std::vector<PieceStart> pieces;  // of the source, as compile's reader cut it
  std::vector<PieceStart> driverpieces;  // of the driver's text, when there was one
  std::vector<Lexeme> lexemes;  // the source's words to its end (to a word the lexer refuses); a driver's aside
  Facts facts;                               // for the checks, after a compilation that succeeded
};

// Where vornax stopped with a message.
struct AssembleStop {
  std::string message;  // the text vornax passed to its error routine
  int pass = 0;         // 1 while it read the text
  int line = 0;         // the line of the text it was reading (pass 1)
  std::string token;
};

struct Label {
  std::string name;  // as vornax keeps it, in upper case
  std::int32_t address = 0;
};

struct Assembled {
  std::string messages;  // vornax's standard output (empty after success)
  int status = 0;        // 0, or 1 after a message
  std::string object;    // the object file as vornax would write it; empty after a failure
  std::string listing;   // the listing, as far as pass 1 wrote it
  std::optional<AssembleStop> stop;
  std::int32_t codestart = 0;
  std::vector<int> lines;     // the line of the text of each code word, from codestart
  std::vector<Label> labels;  // in the text's order
  std::vector<Label> names;   // the names .symbol gave a value, in upper case, in the table's order
  std::vector<int> listed;    // the line of the text of each line of the listing
  std::int32_t datastart = 0;  // the data section, from datastart up to dataend
  std::int32_t dataend = 0;
};

// compile on a source's text. With a driver (the text of a main), the source's own main is
// taken out by the parser and the driver follows it.
Compiled compiletext(std::string_view source, std::optional<std::string_view> driver = std::nullopt);

// vornax on an assembly text.
Assembled assembletext(std::string_view text);

}  // namespace toolchain
