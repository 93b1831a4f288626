// The object file: its layout, written from the code records and the data words, and saving
// it so that an existing object file is only ever replaced by a complete one.
#pragma once

#include <cstdio>
#include <string>

namespace vornax {

// Writes the whole object file to f from what pass 2 resolved: the code records as they
// stand and the data words.
void writeobject(std::FILE* f);

// Writes the object file (writeobject) into a temporary file beside path, then renames it
// into place. On failure the temporary file is removed and path is left as it was:
// "cannot create <path>", or "cannot write <path>" when writing failed.
void saveobject(const std::string& path);

}  // namespace vornax
