// In-process runs of the compiler's pieces: each run starts from the start state, with
// the output sink on a memory stream and the error exit caught.
#pragma once

#include <string>
#include <string_view>

#include "capture.hpp"
#include "cells.hpp"
#include "driver.hpp"
#include "output.hpp"
#include "symtab.hpp"

namespace compiler {

struct Result {
  std::string out;  // everything written to the sink
  int status;       // 0, or the status the error exit carried
};

// Runs body on a reset compiler and captures what it writes.
template <typename Body>
Result run(Body body) {
  resetcompiler();
  Capture capture;
  setoutput(capture.file());
  int status = 0;
  try {
    body();
  } catch (const Exit& e) {
    status = e.status;
  }
  Result result{capture.text(), status};
  setoutput(stdout);
  return result;
}

// Runs body with source as the open source file.
template <typename Body>
Result withsource(const std::string& source, Body body) {
  std::FILE* file = textfile(source);
  Result result = run([&] { body(file); });
  std::fclose(file);
  return result;
}

// Compiles a whole source; the symbol table and trees stay readable afterwards.
inline Result compiletext(const std::string& source) {
  return withsource(source, [](std::FILE* file) { compilesource(file); });
}

// The printed tree of a tree.
inline std::string printed(int tree) {
  startline();
  printtree(tree);
  return std::string(linebuf.text.data(), linebuf.length);
}

// The printed tree that a global function or macro holds.
inline std::string treeof(std::string_view name) { return printed(symref(findglobal(name))); }

// prefix followed by the number i ("g" and 7 give "g7").
inline std::string numbered(std::string_view prefix, int i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

// The line the error exit writes.
inline std::string errline(int line, std::string_view near, std::string_view message) {
  return "line " + std::to_string(line) + " near '" + std::string(near) + "' : " + std::string(message) + "\n";
}

}  // namespace compiler
