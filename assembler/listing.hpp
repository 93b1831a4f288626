// The listing: one line per statement of the code section, its address and the input
// line in which the statement begins, exactly as read.
#pragma once

#include <cstdint>

namespace vornax {

// Creates the listing as a new file beside as.lisname, which it replaces when the run
// ends: "cannot create <path>" if the folder takes no new file, or a folder stands at
// as.lisname.
void openlisting();

// Writes "%d: " with addr, then linecopy. The lines are held in as.listblock and written
// a block at a time: by flushlisting, closelisting and the error routine.
void listline(std::int32_t addr);

// Writes the listing lines still held (none before the listing is open).
void flushlisting();

// Closes the listing file, after the lines still held, and puts it in place at as.lisname:
// "cannot write <path>" if a write failed (the listing as far as it was written stands
// there), "cannot create <path>" if it cannot be put there.
void closelisting();

// Ends the listing of a run that an error ended: it is put in place as far as it was
// written, and nothing more is reported. Does nothing when no listing is open.
void keeplisting();

}  // namespace vornax
