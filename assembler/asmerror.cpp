/*
 * Every failure stores its message in as.message and prints it to as.out; the error routines then
 * throw Exit, while memoryexhausted returns the status, as main calls it inside a handler.
 */
#include "asmerror.hpp"

#include <cstdio>

#include "asmstate.hpp"
#include "listing.hpp"
#include "outblock.hpp"

namespace vornax {

void asmabort(std::string_view line) {
  as.message = line;
  put(as.out, line);
  put(as.out, "\n");
  throw Exit{exitFailure};
}

void asmerror(std::string_view msg) { asmerror(msg, ""); }

void asmerror(std::string_view msg, std::string_view path) {
  as.message = msg;
  flushlisting();
  // The pass is still 0 while files are opened, so those errors take the short form.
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

int memoryexhausted() {
  as.message = msgMemoryExhausted;
  put(as.out, "error: ");
  put(as.out, msgMemoryExhausted);
  put(as.out, "\n");
  return exitFailure;
}

int asmfinish(int status) {
  // ferror also catches an earlier failed write that leaves fflush nothing to report.
  if (std::fflush(as.out) != 0 || std::ferror(as.out)) return exitFailure;
  return status;
}

}  // namespace vornax
