// vornsim on arbitrary object-file text: load it, and run whatever loaded.
#include "fuzzinput.hpp"
#include "loader.hpp"
#include "machine.hpp"
#include "run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornsim;
  std::FILE* in = inputfile(data, size);
  static Machine machine;
  resetmachine(machine, nullsink());
  try {
    loadfile(machine, in);
    startstate(machine);
    run(machine);
  } catch (const Exit&) {
    // The run ended with its message, as the program does.
  }
  std::fclose(in);
  return 0;
}
