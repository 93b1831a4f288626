// The compiler's run over one open source: parse it whole, then write the assembly
// program: header, start-up code, the functions, trailer.
#pragma once

#include <cstdio>

namespace compiler {

// Puts every piece of the compiler back into its start state.
void resetcompiler();

// Opens the source named on the command line; nullptr after the usage or "cannot open"
// message has been written.
std::FILE* opensource(int argc, char** argv);

// Compiles an open source to the output sink. Errors throw Exit.
void compilesource(std::FILE* source);

}  // namespace compiler
