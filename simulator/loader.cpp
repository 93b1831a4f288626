#include "loader.hpp"

#include "machine.hpp"
#include "messages.hpp"

#include <sys/stat.h>

#include <memory>

namespace vornsim {

namespace {

// The white space between numbers: blank, tab, carriage return and line feed.
bool isspacechar(int ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
bool isdigitchar(int ch) { return ch >= '0' && ch <= '9'; }

// The next number, which the format demands: anything else makes a bad object file.
std::int32_t neednum(Machine& m, std::FILE* f) {
  const std::optional<std::int32_t> value = readnum(f);
  if (!value) fail(m, msgBadObject);
  return *value;
}

// A section header: its start address and its word count. The count may not be negative (a
// reader that took it as an empty section would read the numbers after it as the next
// header), and the words must fit in memory.
struct Section {
  std::int32_t start;
  std::int32_t count;
};

Section readsection(Machine& m, std::FILE* f) {
  const std::int32_t start = neednum(m, f);
  const std::int32_t count = neednum(m, f);
  if (count < 0 || (count > 0 && (start < 0 || static_cast<std::int64_t>(start) + count > isa::memSize))) {
    fail(m, msgBadObject);
  }
  return Section{start, count};
}

}  // namespace

std::optional<std::int32_t> readnum(std::FILE* f) {
  int ch = std::getc(f);
  while (isspacechar(ch)) ch = std::getc(f);
  const bool negative = ch == '-';
  if (ch == '-' || ch == '+') ch = std::getc(f);
  if (!isdigitchar(ch)) return std::nullopt;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; isdigitchar(ch); ch = std::getc(f)) {
    value = value * 10 + (ch - '0');
    if (value > limit) return std::nullopt;
  }
  if (ch != ',') std::ungetc(ch, f);
  return static_cast<std::int32_t>(negative ? -value : value);
}

void loadfile(Machine& m, std::FILE* f) {
  const std::optional<std::int32_t> magic = readnum(f);
  if (!magic || *magic != isa::objMagic) fail(m, msgNotObject);

  const Section code = readsection(m, f);
  for (std::int32_t k = 0; k < code.count; ++k) {
    const std::int32_t op = neednum(m, f);
    const std::int32_t r1 = neednum(m, f);
    const std::int32_t r2 = neednum(m, f);
    const std::int32_t imm = neednum(m, f);
    m.mem[static_cast<std::size_t>(code.start + k)] = isa::encode(op, r1, r2, imm);
  }

  // Data words are stored after the code words, so they win where the two overlap.
  const Section data = readsection(m, f);
  for (std::int32_t k = 0; k < data.count; ++k) {
    m.mem[static_cast<std::size_t>(data.start + k)] = neednum(m, f);
  }
}

void loadobj(Machine& m, const char* path) {
  std::fprintf(m.notes, "load %s\n", path);
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> f{std::fopen(path, "r"), &std::fclose};
  struct stat info {};
  if (!f || fstat(fileno(f.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
    fail(m, msgNoInput);
  }
  loadfile(m, f.get());
}

}  // namespace vornsim
