// The two passes. Pass 1 reads the whole text: definitions, labels and instructions into
// code records, fix-ups, data words and the listing. Pass 2 reads nothing: it fills in the
// fix-ups and resolves the data words, and then the object file is written from the
// records, each mapped onto its machine operation.
#pragma once

#include <cstdint>
#include <cstdio>

#include "objfile.hpp"

namespace vornax {

void pass1();

// Appends an item to the data list: "out of memory" when it already holds 1000.
void adddata(std::int32_t tag, std::int32_t value);

// Fills every fix-up, then resolves every data word, so that nothing can fail once the
// object file is being written.
void pass2();

// The value of data item k: "undefined symbol" for a name without a value.
std::int32_t datavalue(int k);

// Writes the instruction lines, codestart to loc-1, mapped onto machine operations.
void writecode(ObjOut& out);

// Writes the whole object file from what pass 2 resolved.
void writeobject(std::FILE* f);

}  // namespace vornax
