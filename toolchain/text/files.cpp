#include "text/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "assembler/outfile.hpp"

namespace toolchain {

namespace {

constexpr const char* tooLarge = "it is larger than 64 MB, far past what the three programs can build";

// The system's words for an error, as they read inside a sentence.
std::string reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

// Why a file of that kind and size is not read; "" for a plain file within the bound.
std::string refusal(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (S_ISFIFO(info.st_mode)) return "it is a named pipe";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "it is a device";
  if (S_ISSOCK(info.st_mode)) return "it is a socket";
  if (!S_ISREG(info.st_mode)) return "it is not a plain file";
  if (static_cast<std::uintmax_t>(info.st_size) > largestFile) return tooLarge;
  return "";
}

// A file descriptor closed when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

Result<std::string> readwhole(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Failure{reason(errno)};
  if (const std::string no = refusal(info); !no.empty()) return Failure{no};
  // Opened without waiting, and looked at again: the name may have come to stand for a pipe.
  const Descriptor d{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (d.fd < 0) return Failure{reason(errno)};
  if (fstat(d.fd, &info) != 0) return Failure{reason(errno)};
  if (const std::string no = refusal(info); !no.empty()) return Failure{no};
  // In pieces, and never past the bound: a file may grow while it is read.
  std::string text;
  std::array<char, 65536> piece;
  for (;;) {
    const ssize_t n = read(d.fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{reason(errno)};
    if (n == 0) return text;
    if (text.size() + static_cast<std::size_t>(n) > largestFile) return Failure{tooLarge};
    text.append(piece.data(), static_cast<std::size_t>(n));
  }
}

Result<void> writebeside(const std::string& path, std::string_view text) {
  std::string temp;
  std::FILE* f = vornax::createbeside(path, temp);
  if (f == nullptr) return Failure{"cannot create " + path};
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    std::remove(temp.c_str());
    return Failure{"cannot write " + path};
  }
  if (!vornax::putinplace(temp, path)) return Failure{"cannot create " + path};
  return {};
}

}  // namespace toolchain
