#include "adapter.hpp"

namespace dap {

int serve(int in, std::FILE* out) {
  bool writable = true;
  Adapter adapter([&](const json& m) { writable = writable && lsp::writemessage(out, m); });
  lsp::FrameReader reader(in);
  std::string body;
  while (!adapter.done() && writable) {
    if (adapter.running() && !reader.waiting()) {
      adapter.slice();
      continue;
    }
    const lsp::FrameReader::Got got = reader.next(body);
    if (got != lsp::FrameReader::Got::message) return 1;  // the input ended, or a header cannot be read
    adapter.receive(body);
  }
  return writable ? 0 : 1;
}

}  // namespace dap
