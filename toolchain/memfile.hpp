// Streams over memory for the libraries that read and write FILE*s: a source or assembly
// text to read, and a text to write that is taken whole afterwards.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace toolchain {

// A stream that reads a text (which must outlive it).
class MemIn {
 public:
  explicit MemIn(std::string_view text);
  ~MemIn();
  MemIn(const MemIn&) = delete;
  MemIn& operator=(const MemIn&) = delete;
  std::FILE* file() const { return file_; }

 private:
  std::FILE* file_;
};

// A stream that collects what is written to it.
class MemOut {
 public:
  MemOut();
  ~MemOut();
  MemOut(const MemOut&) = delete;
  MemOut& operator=(const MemOut&) = delete;
  std::FILE* file() const { return file_; }
  // What was written so far (the stream is flushed first).
  std::string text();

 private:
  char* buf_ = nullptr;
  std::size_t len_ = 0;
  std::FILE* file_;
};

}  // namespace toolchain
