// The object file: the lines of its layout, and saving it so that an existing object file
// is only ever replaced by a complete one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vornax {

void objmagic(std::FILE* f);                                     // "586417,"
void objheader(std::FILE* f, std::int32_t start, std::int32_t count);  // "%d, %d,"
void objcode(std::FILE* f, std::int32_t op, std::int32_t r1, std::int32_t r2, std::int32_t imm);
void objdata(std::FILE* f, std::int32_t value);                  // "%d, " with the blank
void objend(std::FILE* f);                                       // "0"

// Writes the object file (writeobject) into a temporary file beside path, then renames it
// into place. On failure the temporary file is removed and path is left as it was:
// "cannot create <path>", or "cannot write <path>" when writing failed.
void saveobject(const std::string& path);

}  // namespace vornax
