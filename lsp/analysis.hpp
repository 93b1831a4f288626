// What the server knows of a document's text: the program built from it through the stages
// its kind needs, the diagnostics of the build and the checks, and every name the text holds
// with what it stands for: the compiler's record of each function, macro, constant and
// global with its locals and registers for a source; the labels and the names of the symbol
// section, with the assembler's addresses and values, for an assembly text. Every request
// but the diagnostics reads a name's place here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "build/record.hpp"
#include "diagnose/diagnostics.hpp"

namespace lsp {

enum class NameKind { function, macro, constant, global, array, parameter, local, label, symbol };

// A thing a name stands for.
struct Entity {
  NameKind kind = NameKind::global;
  std::string name;        // as declared (an assembly name as first written)
  toolchain::Place place;  // where it is declared: a definition's name, a label's name after its colon
  int symbol = 0;          // the compiler's index of a global name
  int owner = -1;          // a parameter's or local's function, an index into the entities
  int reg = 0;             // a parameter's or local's register
  std::int32_t value = 0;  // a global's address, a constant's value, a label's address
  bool valued = false;     // the assembler gave an assembly name its value
  int words = 1;           // a global's words
  std::vector<int> params; // a function's or macro's parameters, indexes into the entities
  int line = 0;            // a function's or macro's header line
};

// A name where the text holds it.
struct Use {
  toolchain::Place place;
  std::size_t length = 0;  // in bytes
  int entity = -1;
  bool declaration = false;
};

// The lines of a definition's header and body, and its function.
struct Region {
  int first = 0, last = 0;
  int entity = -1;
  std::size_t definition = 0;  // into the compiler's definitions
  int locals = 0, end = 0;     // its parameters and locals: the entities locals..end - 1
};

struct Analysis {
  toolchain::Program program;
  std::optional<toolchain::CodeIndex> index;  // of a program that built
  std::vector<toolchain::Diagnostic> diagnostics;
  std::vector<toolchain::Lexeme> words;  // of a source, as the lexer read it; of an assembly text, its tokens
  std::vector<Entity> entities;
  std::vector<Use> uses;  // in the order of the text
  std::vector<Region> regions;

  // The use at a place (line from 1, byte offset from 0), or nullptr.
  const Use* useat(int line, std::size_t byte) const;
  // The region whose lines hold a line, or nullptr.
  const Region* regionat(int line) const;
};

Analysis analyse(const std::string& path, toolchain::Kind kind, std::string_view text);

// The words of an assembly text as vornax reads them: runs of characters other than blanks,
// tabs and line ends; a token that is exactly ";" starts a comment to the line's end. A label's
// colon, and the #, @ or + in front of an operand, make words of their own.
std::vector<toolchain::Lexeme> asmwords(std::string_view text);

// The length in bytes of a name that starts at offset k of a line (0 when none starts there).
std::size_t namelength(std::string_view line, std::size_t k);

}  // namespace lsp
