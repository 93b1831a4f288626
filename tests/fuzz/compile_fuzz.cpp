// compile on arbitrary source text: parse it and generate its assembly program.
#include "driver.hpp"
#include "fuzzinput.hpp"
#include "output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* in = inputfile(data, size);
  setoutput(nullsink());
  resetcompiler();
  try {
    compilesource(in);
  } catch (const Exit&) {
    // The compilation ended with its message, as the program does.
  }
  std::fclose(in);
  return 0;
}
