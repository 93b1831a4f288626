#include "text/files.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "assembler/outfile.hpp"

namespace toolchain {

namespace {

// The system's words for an error, as they read inside a sentence.
std::string reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

Result<std::string> readwhole(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Failure{reason(errno)};
  if (S_ISDIR(info.st_mode)) return Failure{"it is a folder"};
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return Failure{reason(errno)};
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) text.append(buf, n);
  if (std::ferror(f.get()) != 0) return Failure{reason(errno)};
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
