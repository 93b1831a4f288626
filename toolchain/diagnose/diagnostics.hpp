// Diagnostics in the form compilers use today: "prog.vn:4:17: error: ...", the source line
// with a caret under the place, and a help line; every message of the three programs in
// plain words from the table of messages, placed where the mistake stands (a line-end error
// at the end of its line, a generator error at its statement, a name where it is written).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "build/program.hpp"
#include "run/session.hpp"

namespace toolchain {

enum class Severity { error, warning, runtime };

struct Diagnostic {
  std::string file;
  int line = 0;            // from 1; 0 when the message belongs to no line
  std::size_t column = 0;  // from 1, the lexer's: the byte in the line, a tab counting one; 0 for none
  Severity severity = Severity::error;
  std::string message;  // plain words, then the program's own message in brackets
  std::string hint;
  std::string source;  // the line shown, as the file holds it
  int asmline = 0;     // an assembly error on compiled code: the assembly line too
  std::string assembly;
  std::vector<std::string> notes;  // more lines (a fault's instruction and registers)
};

// The diagnostic of a build that stopped in compile or vornax.
Diagnostic builddiagnostic(const Program& p);

// The diagnostic of an object file that vornsim refuses, with its message.
Diagnostic loaddiagnostic(const Program& p, std::string_view message);

// The diagnostic of a run that a run-time error ended.
Diagnostic faultdiagnostic(const Program& p, const Session& s);

// The names a mistaken name may have meant: the given locals (a function's parameters and
// locals) and every global name of the compiled program (variables, arrays, constants,
// functions, macros).
std::vector<std::string> scope(const Program& p, const std::vector<std::string>& locals);

// The text of a diagnostic for a terminal, ending with a line end. Bytes of the input that
// are not printable are shown as \xHH (tabs stay tabs; valid UTF-8 stays as it is).
std::string render(const Diagnostic& d);

// Text from the input made safe for a terminal, as render shows it.
std::string shown(std::string_view bytes);

}  // namespace toolchain
