// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture.hpp"  // Capture: an output file in memory, for comparing two runs

// The fuzz input as a readable file. An empty input gives an empty file.
inline std::FILE* inputfile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::fopen("/dev/null", "r");
  return fmemopen(const_cast<std::uint8_t*>(data), size, "r");
}

// The fuzz input as a regular file on disk, as a user's file reaches the readers (a stream
// such as inputfile's is what a pipe gives them): both must read the same.
inline std::FILE* regularfile(const std::uint8_t* data, std::size_t size) {
  return textfile(std::string(reinterpret_cast<const char*>(data), size));
}

// Where the programs print during fuzzing: nowhere, but through a real file.
inline std::FILE* nullsink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}
