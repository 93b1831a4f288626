// Text on its way to a file: collected in a block and written a block at a time, with the
// decimal numbers of the listing and the object file formatted straight into the block.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace vornax {

// The characters waiting to be written to one file.
struct OutBlock {
  static constexpr std::size_t size = 4096;
  std::array<char, size> text;  // the first len characters are waiting
  std::size_t len = 0;
};

// Writes text to a file as it stands, zero bytes included.
void put(std::FILE* f, std::string_view text);

// Writes what a block holds to f and empties it.
void flushblock(OutBlock& block, std::FILE* f);

// Room for n more characters in a block, written to f first if it has less: gives where
// they go. n is at most a block's size.
inline char* blockroom(OutBlock& block, std::FILE* f, std::size_t n) {
  if (OutBlock::size - block.len < n) flushblock(block, f);
  return block.text.data() + block.len;
}

// Ends what was written at blockroom: the block now holds up to end.
inline void blockend(OutBlock& block, const char* end) {
  block.len = static_cast<std::size_t>(end - block.text.data());
}

// The most characters a number takes: "-2147483648".
inline constexpr std::size_t numberMax = 11;

// Writes n in decimal, as "%d" writes it, at p; returns the end.
inline char* formatnum(char* p, std::int32_t n) { return std::to_chars(p, p + numberMax, n).ptr; }

}  // namespace vornax
