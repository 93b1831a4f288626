#include "outfile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vornax {

namespace {

// The permissions a newly created file gets: everyone may read and write, less the umask.
mode_t newfilemode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::FILE* createbeside(const std::string& path, std::string& temp) {
  // A name of its own length: one made from path could pass the longest name a folder
  // takes. The folder is path up to its last '/' (none: npos + 1 is 0).
  temp = path.substr(0, path.rfind('/') + 1) + ".vornax-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return nullptr;
  std::FILE* f = fchmod(fd, newfilemode()) == 0 ? fdopen(fd, "w") : nullptr;
  if (f == nullptr) {
    close(fd);
    std::remove(temp.c_str());
  }
  return f;
}

bool putinplace(const std::string& temp, const std::string& path) {
  if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace vornax
