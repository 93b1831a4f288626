// The listing: one line per statement of the code section, its address and the input
// line in which the statement begins, exactly as read.
#pragma once

#include <cstdint>

namespace vornax {

// Creates (or empties) the listing file as.lisname: "cannot create <path>" if it fails.
void openlisting();

// Writes "%d: " with addr, then linecopy. The lines are held in as.listblock and written
// a block at a time: by flushlisting, closelisting and the error routine.
void listline(std::int32_t addr);

// Writes the listing lines still held (none before the listing is open).
void flushlisting();

// Closes the listing file, after the lines still held; a write that failed is reported as
// "cannot write <path>".
void closelisting();

}  // namespace vornax
