#include "objfile.hpp"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "isa.hpp"
#include "outblock.hpp"
#include "outfile.hpp"

namespace vornax {

namespace {

// The object file's text on its way to its file, written a block at a time.
struct ObjOut {
  std::FILE* file = nullptr;
  OutBlock block;  // starts empty: its text is written before it is read
};

// One line of numbers, each followed by a comma and all but the last by a blank too:
// "%d, %d,". A data line keeps the blank after its one number: "%d, ".
constexpr std::size_t longestLine = 4 * (numberMax + 2) + 1;  // four numbers, their ", " and the line feed

void numline(ObjOut& out, std::initializer_list<std::int32_t> numbers, bool lastblank = false) {
  char* p = blockroom(out.block, out.file, longestLine);
  for (const std::int32_t n : numbers) {
    p = formatnum(p, n);
    *p++ = ',';
    *p++ = ' ';
  }
  if (!lastblank) --p;
  *p++ = '\n';
  blockend(out.block, p);
}

// "0", the end mark, and then the text still held is written.
void objend(ObjOut& out) {
  std::string_view end = "0\n";
  char* p = blockroom(out.block, out.file, end.size());
  blockend(out.block, std::copy(end.begin(), end.end(), p));
  flushblock(out.block, out.file);
}

}  // namespace

void writeobject(std::FILE* f) {
  ObjOut out;
  out.file = f;
  numline(out, {isa::objMagic});
  numline(out, {as.codestart, as.loc - as.codestart});
  for (std::int32_t a = as.codestart; a < as.loc; a++) {
    const AsmInstr& r = coderecord(a);
    numline(out, {r.op, r.r1, r.r2, r.imm});
  }
  numline(out, {as.datastart, as.dataloc - as.datastart});
  for (std::size_t k = 0; k < as.datacount(); k++) numline(out, {as.data[k]}, true);
  objend(out);
}

void saveobject(const std::string& path) {
  std::string temp;
  std::FILE* f = createbeside(path, temp);
  if (f == nullptr) asmerror(msgCannotCreate, path);
  writeobject(f);
  const bool failed = std::fflush(f) != 0 || std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    std::remove(temp.c_str());
    asmerror(msgCannotWrite, path);
  }
  if (!putinplace(temp, path)) asmerror(msgCannotCreate, path);
}

}  // namespace vornax
