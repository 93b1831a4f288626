// The two passes. Pass 1 reads the whole text: definitions, labels, and instructions into
// code records that hold their machine operations, fix-ups, data words and the listing.
// Pass 2 reads nothing: it fills in the fix-ups and resolves the data words, so that the
// object file can be written from the records.
#pragma once

#include <cstdint>
#include <cstdio>


namespace vornax {

void pass1();

// Appends an item to the data list: "out of memory" when it already holds 1000.
void adddata(std::int32_t tag, std::int32_t value);

// Fills every fix-up, then resolves every data word, so that nothing can fail once the
// object file is being written.
void pass2();

// The value of data item k: "undefined symbol" for a name without a value.
std::int32_t datavalue(int k);

}  // namespace vornax
