#include "objfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asmerror.hpp"
#include "isa.hpp"
#include "passes.hpp"

namespace vornax {

void objmagic(std::FILE* f) { std::fprintf(f, "%d,\n", isa::objMagic); }

void objheader(std::FILE* f, std::int32_t start, std::int32_t count) {
  std::fprintf(f, "%d, %d,\n", start, count);
}

void objcode(std::FILE* f, std::int32_t op, std::int32_t r1, std::int32_t r2, std::int32_t imm) {
  std::fprintf(f, "%d, %d, %d, %d,\n", op, r1, r2, imm);
}

void objdata(std::FILE* f, std::int32_t value) { std::fprintf(f, "%d, \n", value); }

void objend(std::FILE* f) { std::fputs("0\n", f); }

namespace {

// The permissions a newly created file gets: everyone may read and write, less the umask.
mode_t newfilemode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

void saveobject(const std::string& path) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) asmerror(msgCannotCreate, path);
  std::FILE* f = fchmod(fd, newfilemode()) == 0 ? fdopen(fd, "w") : nullptr;
  if (f == nullptr) {
    close(fd);
    std::remove(temp.c_str());
    asmerror(msgCannotCreate, path);
  }
  writeobject(f);
  const bool failed = std::fflush(f) != 0 || std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    std::remove(temp.c_str());
    asmerror(msgCannotWrite, path);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    asmerror(msgCannotCreate, path);
  }
}

}  // namespace vornax
