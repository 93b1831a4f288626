// vornlspbench: the language server's time from a change's arrival to its diagnostics being
// written, without the debounce: the didChange message's body read as JSON, the text
// changed, the program built and checked, the diagnostics framed for the wire. On a source
// given on the command line (bench/studio-large.vn, 53907 bytes), with the whole text
// replaced and with a one-character edit, each timed many times; prints a Markdown table.
//
//   vornlspbench FILE [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server.hpp"

namespace {

using lsp::json;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vornlspbench FILE [RUNS]\n");
    return 5;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 51;
  std::string wire;
  std::size_t diagnostics = 0;
  lsp::Server server(
      [&](const json& m) {
        wire = lsp::framed(m.dump());
        if (m.value("method", "") == "textDocument/publishDiagnostics") diagnostics = m["params"]["diagnostics"].size();
      },
      lsp::ServerOptions{std::chrono::milliseconds(0)});
  server.handle({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", json::object()}}}});
  const std::string uri = "file:///bench/large.vn";
  server.handle({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didOpen"},
                 {"params", {{"textDocument", {{"uri", uri}, {"languageId", "vorn"}, {"version", 1}, {"text", text}}}}}});
  std::printf("| change | runs | median ms | best | worst | diagnostics |\n|---|---:|---:|---:|---:|---:|\n");
  for (const bool whole : {true, false}) {
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
      // Each change makes a text of its own, so that nothing of the last analysis stands.
      // A blank put at the end of the first line and taken away again keeps the program building.
      const std::size_t eol = text.find('\n');
      const json from{{"line", 0}, {"character", eol}};
      const json to{{"line", 0}, {"character", k % 2 ? eol + 1 : eol}};
      json change = whole ? json{{"text", text + (k % 2 ? "\n" : "")}}
                          : json{{"range", {{"start", from}, {"end", to}}}, {"text", k % 2 ? "" : " "}};
      json message{{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}};
      message["params"] = {{"textDocument", {{"uri", uri}, {"version", k + 2}}}, {"contentChanges", json::array({change})}};
      const std::string body = message.dump();
      wire.clear();
      const Clock::time_point start = Clock::now();
      server.receive(body, start);
      server.tick(start);
      const Clock::time_point end = Clock::now();
      if (wire.empty()) {
        std::fprintf(stderr, "vornlspbench: no diagnostics were written\n");
        return 1;
      }
      times.push_back(ms(end - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("| %s | %d | %.2f | %.2f | %.2f | %zu |\n", whole ? "the whole text" : "one character", runs,
                times[times.size() / 2], times.front(), times.back(), diagnostics);
  }
  return 0;
}
