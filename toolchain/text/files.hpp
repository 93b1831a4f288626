// Files as every command and the grader read and write them: a file's whole text, read in
// binary in bounded pieces, refused when it is no plain file (a folder, a named pipe, a
// device) without being opened for long or read, and refused past 64 MB (a source far past
// what the three programs can build), with the system's words for why it could not be read;
// and a text written the way vornax writes its files, into a new file beside the name
// and renamed over it, so that a link at the name is replaced and never written through, and
// a failed write leaves what stood at the name as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "result.hpp"

namespace toolchain {

inline constexpr std::size_t largestFile = std::size_t{64} << 20;  // 64 MB

// The bytes of the file at path, or why it cannot be read ("it is a folder", "it is a named
// pipe", "it is a device", "it is larger than 64 MB", or the system's reason as it reads
// inside a sentence).
Result<std::string> readwhole(const std::string& path);

// Writes text to path beside it and renames it over the name, or says in a sentence why it
// could not ("cannot create PATH", "cannot write PATH", the path as the user gave it).
Result<void> writebeside(const std::string& path, std::string_view text);

}  // namespace toolchain
