/*
 * Gives the C library a write callback, so that printing to an ordinary stream ends up in a
 * string. Bytes may wait in the stream's own buffer, which is why the readers and clear() flush
 * before they touch the string.
 */
#include "outbuffer.hpp"

#include <algorithm>

namespace toolchain {

OutBuffer::OutBuffer(std::size_t cap) : cap_(cap) {
  const cookie_io_functions_t io{nullptr, &OutBuffer::write, nullptr, nullptr};
  file_ = fopencookie(this, "w", io);
}

OutBuffer::~OutBuffer() {
  if (file_ != nullptr) std::fclose(file_);
}

ssize_t OutBuffer::write(void* self, const char* data, std::size_t size) {
  auto* b = static_cast<OutBuffer*>(self);
  // The inner min keeps the subtraction from wrapping. With a cap of 10 and 8 bytes kept, a write
  // of 5 keeps 2 and counts 5.
  const std::size_t room = b->cap_ - std::min(b->cap_, b->text_.size());
  b->text_.append(data, std::min(size, room));
  b->written_ += size;
  return static_cast<ssize_t>(size);
}

const std::string& OutBuffer::text() {
  std::fflush(file_);
  return text_;
}

std::size_t OutBuffer::written() {
  std::fflush(file_);
  return written_;
}

void OutBuffer::clear() {
  std::fflush(file_);
  text_.clear();
}

std::FILE* nullsink() {
  static std::FILE* sink = [] {
    const cookie_io_functions_t io{
        nullptr, [](void*, const char*, std::size_t size) { return static_cast<ssize_t>(size); }, nullptr, nullptr};
    return fopencookie(nullptr, "w", io);
  }();
  return sink;
}

}  // namespace toolchain
