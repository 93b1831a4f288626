// Streams over memory for the libraries that read and write FILE*s: a source or assembly
// text to read, and a text to write that is read back afterwards. The one in-memory output
// stream of the toolchain: the stages' output, a traced step's bytes, the studio's console.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A stream that collects what is written to it, up to a cap: a program may print far more
// than anyone reads (two cores printing long strings until the instruction limit).
class MemOut {
 public:
  // Keeps at most `cap` bytes; what comes after is counted and dropped.
  explicit MemOut(std::size_t cap = SIZE_MAX);
  ~MemOut();
  MemOut(const MemOut&) = delete;
  MemOut& operator=(const MemOut&) = delete;

  std::FILE* file() const { return file_; }
  // What was kept so far (the stream is flushed first).
  const std::string& text();
  // Bytes written in all, the dropped ones included.
  std::size_t written();
  bool truncated() { return written() > text().size(); }
  // Empties the buffer (a tracer takes each step's bytes and clears it).
  void clear();

 private:
  static ssize_t write(void* self, const char* data, std::size_t size);
  static int seek(void* self, off64_t* offset, int whence);

  std::string text_;
  std::size_t cap_;
  std::size_t written_ = 0;
  std::FILE* file_;
};

// A stream that takes everything and keeps nothing, for output no one reads.
std::FILE* nullsink();

}  // namespace toolchain
