#include "outblock.hpp"

namespace vornax {

// The run is single-threaded: the stream needs no lock.
void put(std::FILE* f, std::string_view text) { fwrite_unlocked(text.data(), 1, text.size(), f); }

void flushblock(OutBlock& block, std::FILE* f) {
  put(f, std::string_view(block.text.data(), block.len));
  block.len = 0;
}

}  // namespace vornax
