// vornax on arbitrary assembly text: both passes, the listing and the object file, in
// memory. Each input is assembled twice, read from a stream and from a regular file; the
// messages, listings and object files must agree.
#include <cstdlib>
#include <string>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "fuzzinput.hpp"
#include "listing.hpp"
#include "objfile.hpp"
#include "passes.hpp"

namespace {

std::string assembled(std::FILE* in) {
  using namespace vornax;
  Capture messages;
  Capture listing;
  Capture object;
  asmreset(messages.file());
  as.input = in;
  as.listing = listing.file();
  std::string status = "ok";
  try {
    vornax::assemble();
    flushlisting();
    writeobject(object.file());
  } catch (const Exit& e) {
    status = std::to_string(e.status);  // the run ended with its message, as the program does
  }
  std::fclose(in);
  as.input = nullptr;
  as.listing = nullptr;
  return messages.text() + "\n<" + status + ">\n" + listing.text() + "\n<listing>\n" + object.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string streamed = assembled(inputfile(data, size));
  const std::string fromfile = assembled(regularfile(data, size));
  if (streamed != fromfile) std::abort();  // the reader took a stream and a file differently
  return 0;
}
