#include "asmerror.hpp"

#include <charconv>

#include "asmstate.hpp"

namespace vornax {

// The run is single-threaded: the stream needs no lock.
void put(std::FILE* f, std::string_view text) { fwrite_unlocked(text.data(), 1, text.size(), f); }

void flushblock(OutBlock& block, std::FILE* f) {
  put(f, std::string_view(block.text.data(), block.len));
  block.len = 0;
}

char* formatlong(char* p, std::int32_t n) { return std::to_chars(p, p + 11, n).ptr; }

void asmabort(std::string_view line) {
  put(as.out, line);
  put(as.out, "\n");
  throw Exit{exitFailure};
}

void asmerror(std::string_view msg) { asmerror(msg, ""); }

void asmerror(std::string_view msg, std::string_view path) {
  if (as.listblock.len != 0) flushblock(as.listblock, as.listing);
  if (as.pass == 1) {
    std::fprintf(as.out, "line %d error: ", as.lineno);
    put(as.out, msg);
    put(as.out, path);
    put(as.out, " symbol ");
    put(as.out, as.curtoken.view());
  } else {
    put(as.out, "error: ");
    put(as.out, msg);
    put(as.out, path);
  }
  put(as.out, "\n");
  throw Exit{exitFailure};
}

int asmfinish(int status) {
  if (std::fflush(as.out) != 0 || std::ferror(as.out)) return exitFailure;
  return status;
}

}  // namespace vornax
