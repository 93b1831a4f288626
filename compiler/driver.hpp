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

// Compiles an open source to the output sink. Errors throw Exit. With a driver, a source of
// the same language that defines main, the source's own main is taken out by the parser and
// the driver's definitions follow the source's, so that a teacher's main runs a student's
// functions.
void compilesource(std::FILE* source, std::FILE* driver = nullptr);

// Whether the parser was reading the driver when the compilation ended.
bool readingdriver();
// Whether the whole source had been read and the code was being written.
bool generating();

}  // namespace compiler
