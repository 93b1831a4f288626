// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The fuzz input as a readable file. An empty input gives an empty file.
inline std::FILE* inputfile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::fopen("/dev/null", "r");
  return fmemopen(const_cast<std::uint8_t*>(data), size, "r");
}

// The fuzz input as a regular file on disk, which the readers take a block at a time
// (a stream such as inputfile's they read as its lines arrive).
inline std::FILE* regularfile(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  std::fwrite(data, 1, size, f);
  std::rewind(f);
  return f;
}

// Where the programs print during fuzzing: nowhere, but through a real file.
inline std::FILE* nullsink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// An output file in memory, for comparing what two runs wrote.
class MemoryOut {
 public:
  MemoryOut() : file_(open_memstream(&buf_, &len_)) {}
  ~MemoryOut() {
    std::fclose(file_);
    std::free(buf_);
  }
  MemoryOut(const MemoryOut&) = delete;
  MemoryOut& operator=(const MemoryOut&) = delete;
  std::FILE* file() const { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(buf_, len_);
  }

 private:
  char* buf_ = nullptr;
  std::size_t len_ = 0;
  std::FILE* file_;
};
