// An output stream that collects what is written to it in memory, up to a cap: a program
// may print far more than anyone reads (two cores printing long strings until the
// instruction limit), and a grader keeps only the first megabyte of each run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace toolchain {

class OutBuffer {
 public:
  // Keeps at most `cap` bytes; what comes after is counted and dropped.
  explicit OutBuffer(std::size_t cap = SIZE_MAX);
  ~OutBuffer();
  OutBuffer(const OutBuffer&) = delete;
  OutBuffer& operator=(const OutBuffer&) = delete;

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

  std::string text_;
  std::size_t cap_;
  std::size_t written_ = 0;
  std::FILE* file_;
};

// A stream that takes everything and keeps nothing, for output no one reads.
std::FILE* nullsink();

}  // namespace toolchain
