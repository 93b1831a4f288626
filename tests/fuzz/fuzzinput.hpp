// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The fuzz input as a readable file. An empty input gives an empty file.
inline std::FILE* inputfile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::fopen("/dev/null", "r");
  return fmemopen(const_cast<std::uint8_t*>(data), size, "r");
}

// Where the programs print during fuzzing: nowhere, but through a real file.
inline std::FILE* nullsink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}
