// The two passes. Pass 1 reads the whole text: definitions, labels, and instructions into
// code records that hold their machine operations, fix-ups, data words and the listing.
// Pass 2 reads nothing: it fills in the fix-ups and checks the data words, so that the
// object file can be written from the records and the words.
#pragma once

namespace vornax {

// The whole assembly of as.input: the predefined names, pass 1 (with the listing to
// as.listing) and pass 2. Then the object file can be written from the records.
void assemble();

}  // namespace vornax
