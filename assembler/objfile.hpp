// The object file: the lines of its layout, and saving it so that an existing object file
// is only ever replaced by a complete one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "asmstate.hpp"

namespace vornax {

// The object file's text on its way to its file, written a block at a time.
struct ObjOut {
  std::FILE* file = nullptr;
  OutBlock block;
};

void objmagic(ObjOut& out);                                     // "586417,"
void objheader(ObjOut& out, std::int32_t start, std::int32_t count);  // "%d, %d,"
void objcode(ObjOut& out, std::int32_t op, std::int32_t r1, std::int32_t r2, std::int32_t imm);
void objdata(ObjOut& out, std::int32_t value);                  // "%d, " with the blank
void objend(ObjOut& out);                                       // "0", and the text held is written

// Writes the object file (writeobject) into a temporary file beside path, then renames it
// into place. On failure the temporary file is removed and path is left as it was:
// "cannot create <path>", or "cannot write <path>" when writing failed.
void saveobject(const std::string& path);

}  // namespace vornax
