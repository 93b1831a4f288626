// compile on arbitrary source text: parse it and generate its assembly program. Each input
// is compiled twice, read from a stream and from a regular file; the two must agree.
#include <cstdlib>
#include <string>

#include "driver.hpp"
#include "fuzzinput.hpp"
#include "output.hpp"

namespace {

// What one compilation printed, and how it ended.
std::string compile(std::FILE* in) {
  Capture out;
  compiler::setoutput(out.file());
  compiler::resetcompiler();
  std::string status = "ok";
  try {
    compiler::compilesource(in);
  } catch (const compiler::Exit& e) {
    status = std::to_string(e.status);  // the compilation ended with its message
  }
  std::fclose(in);
  return out.text() + "\n<" + status + ">";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string streamed = compile(inputfile(data, size));
  const std::string fromfile = compile(regularfile(data, size));
  if (streamed != fromfile) std::abort();  // the two ways of reading disagree
  compiler::setoutput(nullsink());
  return 0;
}
