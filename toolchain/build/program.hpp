// A program as a user hands it over: a source, an assembly text or an object file, told by
// the file's last extension, and built through the stages it needs into the object file's
// text that the machine loads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/stages.hpp"

namespace toolchain {

enum class Kind { source, assembly, object };

// The kind of a file by its last extension, compared exactly: .vn, .s or .obj.
std::optional<Kind> kindof(std::string_view path);

// The kind a text looks like: assembly when its first statement (past blanks and ; comments)
// is .symbol, an object file when its first number is the object file's magic number and a
// comma follows, else a source.
Kind kindoftext(std::string_view text);

// The stage a build stopped at.
enum class Stage {
  none,      // it built: object holds what the machine loads
  compile,   // compile printed a message
  assemble,  // vornax printed a message
};

struct Program {
  std::string path;
  Kind kind = Kind::source;
  std::string text;     // the file's bytes (a source without its byte-order mark)
  std::string driver;   // the text of the main that replaced the source's own, if one did
  bool bom = false;     // the source began with a UTF-8 byte-order mark, taken off before compiling
  Compiled compiled;    // a source's compile run
  Assembled assembled;  // a source's or assembly text's vornax run
  std::string object;   // the object file's text
  Stage failed = Stage::none;
};

// Builds a file's text through the stages its kind needs. A driver (the text of a main)
// replaces a source's own main, as a test of a submission's functions does.
Program build(std::string_view path, Kind kind, std::string_view text,
              std::optional<std::string_view> driver = std::nullopt);

// The name of a compiled program's global by its index ("" for none).
std::string symbolname(const Program& p, int symbol);

// The last definition of a function that has a body, or nullptr.
const Definition* definitionof(const Program& p, int symbol);

// The line and column in the source of a place that compile counts in pieces (a line longer
// than 997 characters is read as several, each a "line" of compile's messages); past the
// last piece, the end of the input, on the line after the last.
Place textplace(const std::vector<PieceStart>& pieces, int piece, std::size_t column);

// The program's globals by name: a compiled program's from the compiler; an assembly
// program's names whose values lie in its data section or in the area compiled programs keep
// their globals in, each taken to run up to the next one; none for an object file.
std::vector<Global> globalsof(const Program& p);

// The names vornax gives its output files for an assembly file: the path up to the first
// "." of its last component, then ".obj" or "-lis.txt".
std::string objectname(std::string_view asmpath);
std::string listingname(std::string_view asmpath);

// The assembly file's name for a source: the source's path with its ".vn" made ".s".
std::string assemblyname(std::string_view srcpath);

}  // namespace toolchain
