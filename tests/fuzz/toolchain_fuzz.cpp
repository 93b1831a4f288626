// The toolchain library on arbitrary text: a source, an assembly text or an object file
// (told by the first byte) built through its stages, checked, and run under a random
// schedule with a small limit; every diagnostic it gives, of the build, the checks, the load
// or the run, rendered as vorn prints it. What reaches a terminal holds no control byte but
// line ends and tabs, and a second build of the same text gives the same diagnostics. The
// language server then opens the text and answers every request at places taken from it, each
// with a result or an error of the protocol.
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnose/checks.hpp"
#include "diagnose/diagnostics.hpp"
#include "debug/engine.hpp"
#include "fuzzinput.hpp"
#include "build/program.hpp"
#include "run/session.hpp"
#include "server.hpp"

namespace {

// Everything vorn would print of the program on standard error.
std::string diagnose(const toolchain::Program& p, std::uint64_t seed) {
  std::string text;
  for (const toolchain::Diagnostic& d : toolchain::check(p)) text += toolchain::render(d);
  if (p.failed != toolchain::Stage::none) return text + toolchain::render(toolchain::builddiagnostic(p));
  toolchain::Session s(nullsink(), nullsink());
  if (const toolchain::Result<void> loaded = s.load(p.object); !loaded) {
    return text + toolchain::render(toolchain::loaddiagnostic(p, loaded.error()));
  }
  toolchain::RunOptions options;
  options.limit = 2000;
  options.schedule = toolchain::Schedule::random;
  options.seed = seed;
  s.start(options);
  s.finish();
  if (s.fault()) text += toolchain::render(toolchain::faultdiagnostic(p, s));
  return text;
}

// Whether two sessions stand in the same state: both cores, memory, what was printed.
bool same(const toolchain::Session& a, const toolchain::Session& b) {
  for (int c = 0; c < 2; ++c) {
    const toolchain::CoreState x = a.cpu(c), y = b.cpu(c);
    if (x.pc != y.pc || x.reg != y.reg || x.icount != y.icount || x.active != y.active) return false;
  }
  const auto ma = a.memory(), mb = b.memory();
  return std::equal(ma.begin(), ma.end(), mb.begin()) && a.printed().transcript == b.printed().transcript &&
         a.steps() == b.steps() && a.peek() == b.peek();
}

// The debugger engine run forward, then back to a step the input chooses: the state there is
// the state of a run that went straight to it.
void goback(const toolchain::Program& p, std::uint64_t seed) {
  if (p.failed != toolchain::Stage::none) return;
  const toolchain::RunOptions options{300, toolchain::Schedule::random, seed};
  toolchain::Debugger d(p, SIZE_MAX, 16);
  if (!d.start(options)) return;
  d.run(600);
  const long end = d.session().steps();
  const long target = static_cast<long>(seed % static_cast<std::uint64_t>(end + 1));
  d.gotostep(target);
  toolchain::Session straight;
  if (!straight.load(p.object)) std::abort();
  straight.start(options);
  while (straight.steps() < target && straight.step()) {
  }
  if (!same(d.session(), straight)) std::abort();
  if (target > 0) {
    d.stepback();
    d.stepinstruction();
    if (!same(d.session(), straight)) std::abort();
  }
}

// The server on the text: opened, every request at a few places, a change, then closed.
void serve(const std::string& name, const std::string& text) {
  using lsp::json;
  int answered = 0;
  lsp::Server server([&](const json& m) {
    if (m.contains("id") && !m.contains("result") && !m.contains("error")) std::abort();  // an answer of no kind
    answered += m.contains("id") ? 1 : 0;
  });
  const auto send = [&](const char* method, json params, bool request = true) {
    json m{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    if (request) m["id"] = answered + 1;
    server.handle(m);
  };
  send("initialize", {{"capabilities", {{"general", {{"positionEncodings", {text.size() % 2 ? "utf-8" : "utf-16"}}}}}}});
  const std::string uri = "file:///fuzz/" + name;
  send("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "vorn"}, {"version", 1}, {"text", text}}}}, false);
  const json doc{{"uri", uri}};
  const char* methods[] = {"textDocument/hover", "textDocument/definition", "textDocument/references",
                           "textDocument/completion", "textDocument/signatureHelp", "textDocument/prepareRename",
                           "textDocument/rename", "textDocument/codeAction"};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t line = k < text.size() ? static_cast<unsigned char>(text[k]) % 8 : k;
    const std::size_t character = k + 1 < text.size() ? static_cast<unsigned char>(text[k + 1]) % 40 : 0;
    const json at{{"line", line}, {"character", character}};
    for (const char* m : methods) {
      send(m, {{"textDocument", doc}, {"position", at}, {"newName", "q"}, {"range", {{"start", at}, {"end", at}}}});
    }
  }
  send("textDocument/documentSymbol", {{"textDocument", doc}});
  send("textDocument/semanticTokens/full", {{"textDocument", doc}});
  send("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                  {"contentChanges", {{{"range", {{"start", {{"line", 0}, {"character", 1}}}, {"end", {{"line", 2}, {"character", 0}}}}}, {"text", "x"}}}}}, false);
  server.tick(lsp::Clock::now() + std::chrono::seconds(1));
  send("textDocument/documentSymbol", {{"textDocument", doc}});
  if (answered != 36) std::abort();  // every request was answered once
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"prog.vn", "prog.s", "prog.obj"};
  const char* name = names[data[0] % 3];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string first = diagnose(toolchain::build(name, *toolchain::kindof(name), text), size);
  for (const char c : first) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 32 && c != '\n' && c != '\t') || b == 127) std::abort();  // a raw control byte for the terminal
  }
  if (diagnose(toolchain::build(name, *toolchain::kindof(name), text), size) != first) std::abort();
  goback(toolchain::build(name, *toolchain::kindof(name), text), size * 2654435761u);
  if (data[0] % 3 != 2) serve(name, text);  // an object file is no text an editor opens
  return 0;
}
