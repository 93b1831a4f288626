/*
 * Reads a whole file into a string and turns each failure into a phrase that fits inside a
 * sentence.
 */
#include "files.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace toolchain {

namespace {

// The system's words for an error, as they read inside a sentence.
std::string reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::optional<std::string> readwhole(const std::string& path, std::string& why) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    why = reason(errno);
    return std::nullopt;
  }
  // On Linux a folder can be opened for reading and fails only at the first read, so it is caught
  // here before fopen.
  if (S_ISDIR(info.st_mode)) {
    why = "it is a folder";
    return std::nullopt;
  }
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    why = reason(errno);
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) text.append(buf, n);
  // fread returns 0 both at the end and on an error; ferror tells them apart, and a partial text
  // is dropped.
  if (std::ferror(f.get()) != 0) {
    why = reason(errno);
    return std::nullopt;
  }
  return text;
}

}  // namespace toolchain
