#include "memfile.hpp"

#include <cstdlib>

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

MemOut::MemOut() : file_(open_memstream(&buf_, &len_)) {}

MemOut::~MemOut() {
  std::fclose(file_);
  std::free(buf_);
}

std::string MemOut::text() {
  std::fflush(file_);
  return std::string(buf_, len_);
}

}  // namespace toolchain
