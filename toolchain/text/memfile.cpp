#include "text/memfile.hpp"

#include <algorithm>

namespace toolchain {

MemIn::MemIn(std::string_view text) {
  // fmemopen refuses an empty buffer in some C libraries: one byte read past serves then.
  static char nothing = 0;
  if (text.empty()) {
    file_ = fmemopen(&nothing, 1, "r");
    if (file_ != nullptr) std::fgetc(file_);
  } else {
    file_ = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  }
}

MemIn::~MemIn() {
  if (file_ != nullptr) std::fclose(file_);
}

MemOut::MemOut(std::size_t cap) : cap_(cap) {
  const cookie_io_functions_t io{nullptr, &MemOut::write, &MemOut::seek, nullptr};
  file_ = fopencookie(this, "w", io);
}

MemOut::~MemOut() {
  if (file_ != nullptr) std::fclose(file_);
}

ssize_t MemOut::write(void* self, const char* data, std::size_t size) {
  auto* b = static_cast<MemOut*>(self);
  const std::size_t room = b->cap_ - std::min(b->cap_, b->text_.size());
  b->text_.append(data, std::min(size, room));
  b->written_ += size;
  return static_cast<ssize_t>(size);
}

int MemOut::seek(void* self, off64_t* offset, int whence) {
  // Only asking where the stream stands (ftell) is a seek it knows: the compiler notes where
  // each line's origin begins that way.
  if (whence != SEEK_CUR || *offset != 0) return -1;
  *offset = static_cast<off64_t>(static_cast<const MemOut*>(self)->written_);
  return 0;
}

const std::string& MemOut::text() {
  std::fflush(file_);
  return text_;
}

std::size_t MemOut::written() {
  std::fflush(file_);
  return written_;
}

void MemOut::clear() {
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
