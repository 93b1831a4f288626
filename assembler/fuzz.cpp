// libFuzzer target: any input text runs through both passes without touching memory that
// the assembler does not own.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "passes.hpp"
#include "symtab.hpp"

using namespace vornax;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  std::FILE* input = std::tmpfile();
  if (input == nullptr) return 0;
  std::fwrite(data, 1, size, input);
  std::rewind(input);
  asmreset(sink);
  as.input = input;
  as.listing = sink;
  try {
    preload();
    pass1();
    pass2();
    writeobject(sink);
  } catch (const Exit&) {
  }
  std::fclose(input);
  return 0;
}
