#include "reportpaths.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "build/program.hpp"

namespace grader {

namespace {

namespace fs = std::filesystem;

// A file as the system knows it: its device and inode, when it exists.
std::optional<std::pair<dev_t, ino_t>> identity(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::make_pair(info.st_dev, info.st_ino);
}

// Whether two paths name one file: the same file when both exist, else the same path once
// made absolute and its links and dots resolved as far as they exist.
bool samefile(const std::string& a, const std::string& b) {
  const auto ia = identity(a);
  const auto ib = identity(b);
  if (ia && ib) return *ia == *ib;
  if (ia || ib) return false;
  std::error_code ec1, ec2;
  const fs::path pa = fs::weakly_canonical(fs::absolute(a), ec1);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b), ec2);
  return !ec1 && !ec2 && pa == pb;
}

}  // namespace

std::string reportclash(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& reports) {
  for (std::size_t k = 0; k < reports.size(); ++k) {
    const NamedPath& r = reports[k];
    for (const NamedPath& in : inputs) {
      if (identity(r.path) && samefile(r.path, in.path)) {
        return "the report of " + r.what + " would be written over " + in.what + " " + in.path + ": name another file";
      }
    }
    // "--html *.vn" makes the first program the report's name.
    if (toolchain::kindof(r.path)) {
      return "the report of " + r.what + " is named like a program, " + r.path + ": name another file";
    }
    for (std::size_t j = 0; j < k; ++j) {
      if (samefile(r.path, reports[j].path)) {
        return reports[j].what + " and " + r.what + " name one file, " + r.path + ": give each report its own";
      }
    }
  }
  return "";
}

}  // namespace grader
