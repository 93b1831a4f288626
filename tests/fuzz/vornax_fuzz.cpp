// vornax on arbitrary assembly text: both passes and the object file, in memory.
#include "asmerror.hpp"
#include "asmstate.hpp"
#include "fuzzinput.hpp"
#include "passes.hpp"
#include "symtab.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornax;
  std::FILE* in = inputfile(data, size);
  asmreset(nullsink());
  as.input = in;
  as.listing = nullsink();
  try {
    preload();
    pass1();
    pass2();
    writeobject(nullsink());
  } catch (const Exit&) {
    // The run ended with its message, as the program does.
  }
  std::fclose(in);
  return 0;
}
