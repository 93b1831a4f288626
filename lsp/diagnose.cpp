// The diagnostics of a document as the protocol carries them: the build's (compile's or
// vornax's message in plain words) and the checks' errors and warnings, each over the word at
// its place, its hint as related information at the same place.
#include "requests.hpp"
#include "text/joined.hpp"

namespace lsp {

namespace {

// The protocol's severities.
constexpr int severityError = 1;
constexpr int severityWarning = 2;

}  // namespace

json wordrange(const Document& d, toolchain::Place at, Encoding e) {
  if (at.line <= 0) return range(d.text, d.lines, 1, 0, 0, e);
  const std::string_view line = d.lines.line(d.text, static_cast<std::size_t>(at.line - 1));
  const std::size_t k = at.column > 0 ? at.column - 1 : 0;
  std::size_t length = 0;
  for (const toolchain::Lexeme& w : d.analysis().words) {
    if (w.place == at) length = w.text.size();
  }
  if (length == 0) length = namelength(line, k);
  if (length == 0 && k < line.size()) length = 1;
  return range(d.text, d.lines, at.line, k, length, e);
}

json diagnostics(const Document& d, Encoding e) {
  json list = json::array();
  for (const toolchain::Diagnostic& g : d.analysis().diagnostics) {
    const json r = wordrange(d, toolchain::Place{g.line, g.column}, e);
    json item{{"range", r},
              {"severity", g.severity == toolchain::Severity::warning ? severityWarning : severityError},
              {"source", "vorn"},
              {"message", g.message}};
    json related = json::array();
    if (!g.hint.empty()) {
      related.push_back({{"location", {{"uri", d.uri}, {"range", r}}}, {"message", toolchain::joined("help: ", g.hint)}});
      item["data"] = {{"hint", g.hint}};
    }
    for (const std::string& note : g.notes) related.push_back({{"location", {{"uri", d.uri}, {"range", r}}}, {"message", note}});
    if (!related.empty()) item["relatedInformation"] = std::move(related);
    list.push_back(std::move(item));
  }
  return list;
}

}  // namespace lsp
