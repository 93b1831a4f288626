// The loader: reads an object file into memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "machine.hpp"

namespace vornsim {

// Prints the load line, opens the object file at `path` and loads it (loadfile).
void loadobj(Machine& m, const char* path);

// Loads an open object file: checks the magic number, then stores the code words and
// the data words. A file that is not an object file, or that breaks the format, ends
// the run with its message.
void loadfile(Machine& m, std::FILE* f);

// The next number of an object file: white space, an optional sign, decimal digits,
// then one comma if it follows directly. Nothing when no such number stands there or
// its value does not fit in 32 bits.
std::optional<std::int32_t> readnum(std::FILE* f);

}  // namespace vornsim
