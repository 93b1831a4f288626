#include "text/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assembler/outfile.hpp"

namespace toolchain {

namespace {

// The system's words for an error, as they read inside a sentence.
std::string reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// What a file that is no regular file is, in words; empty for a regular file.
std::string_view notafile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "";
}

// An open descriptor, closed when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

Result<std::string> readwhole(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Failure{reason(errno)};
  if (const std::string_view what = notafile(info.st_mode); !what.empty()) return Failure{std::string(what)};
  // Not blocking: a FIFO put in the file's place after the stat must not stop the reader.
  const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  const int fd = file.fd;
  if (fd < 0) return Failure{reason(errno)};
  if (fstat(fd, &info) != 0) return Failure{reason(errno)};
  if (const std::string_view what = notafile(info.st_mode); !what.empty()) return Failure{std::string(what)};
  const Failure toolarge{"it is larger than " + std::to_string(largestFile >> 20) + " MB"};
  if (info.st_size > static_cast<off_t>(largestFile)) return toolarge;
  // In pieces, up to one byte past the bound: a file may grow while it is read.
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{reason(errno)};
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > largestFile) return toolarge;
  }
  return text;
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
