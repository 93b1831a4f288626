// Quick fixes from what the diagnostics' hints say to do: a name they suggest ("did you mean
// 'area'?") put in place of the one at fault, a ';' they say to remove removed, the mark they
// say to close with written at the place. Each kind of hint is a row of one table.
#include "requests.hpp"
#include "text/joined.hpp"

namespace lsp {

namespace {

// One fix: its title and its edit's range and text.
struct Fix {
  std::string title;
  json range;
  std::string text;
};

// The names a hint suggests in its "did you mean 'a', 'b' or 'c'?".
std::vector<std::string> suggested(const std::string& hint) {
  std::vector<std::string> names;
  const std::size_t at = hint.find("did you mean ");
  if (at == std::string::npos) return names;
  const std::size_t end = hint.find('?', at);
  const std::string part = hint.substr(at, end == std::string::npos ? std::string::npos : end - at);
  // Each name between single quotes.
  for (std::size_t open = part.find('\''); open != std::string::npos; open = part.find('\'', open)) {
    const std::size_t close = part.find('\'', open + 1);
    if (close == std::string::npos) break;
    const std::string name = part.substr(open + 1, close - open - 1);
    if (!name.empty() && namelength(name, 0) == name.size()) names.push_back(name);
    open = close + 1;
  }
  return names;
}

// The range of the first occurrence of `mark` at or after the diagnostic's column on its line.
json markrange(const Document& d, const toolchain::Diagnostic& g, std::string_view mark, Encoding e) {
  const std::string_view line = d.lines.line(d.text, static_cast<std::size_t>(g.line - 1));
  std::size_t k = line.find(mark, g.column > 0 ? g.column - 1 : 0);
  if (k == std::string_view::npos) k = line.rfind(mark);
  if (k == std::string_view::npos) return nullptr;
  return range(d.text, d.lines, g.line, k, mark.size(), e);
}

using FixMaker = void (*)(const Document& d, const toolchain::Diagnostic& g, Encoding e, std::vector<Fix>& fixes);

void meant(const Document& d, const toolchain::Diagnostic& g, Encoding e, std::vector<Fix>& fixes) {
  for (const std::string& name : suggested(g.hint)) {
    fixes.push_back(Fix{toolchain::joined("Change to '", name, "'"), wordrange(d, toolchain::Place{g.line, g.column}, e), name});
  }
}

void removesemicolon(const Document& d, const toolchain::Diagnostic& g, Encoding e, std::vector<Fix>& fixes) {
  if (json r = markrange(d, g, ";", e); !r.is_null()) fixes.push_back(Fix{"Remove the ';'", r, ""});
}

void notequal(const Document& d, const toolchain::Diagnostic& g, Encoding e, std::vector<Fix>& fixes) {
  if (json r = markrange(d, g, "<>", e); !r.is_null()) fixes.push_back(Fix{"Write != for not equal", r, "!="});
}

void close(const Document& d, const toolchain::Diagnostic& g, Encoding e, std::vector<Fix>& fixes) {
  // "close ... with 'X'": the mark X written where the diagnostic stands.
  const std::size_t from = g.hint.find("close ");
  const std::size_t with = from == std::string::npos ? from : g.hint.find(" with '", from);
  if (with == std::string::npos || with + 8 >= g.hint.size() || g.hint[with + 8] != '\'') return;
  const std::string mark = g.hint.substr(with + 7, 1);
  const std::size_t k = g.column > 0 ? g.column - 1 : 0;
  const json at = position(d.text, d.lines, g.line, k, e);
  fixes.push_back(Fix{toolchain::joined("Insert '", mark, "'"), json{{"start", at}, {"end", at}}, mark});
}

// What in a hint calls for a fix, and the fix's maker.
struct FixRow {
  const char* says;
  FixMaker make;
};
constexpr FixRow fixtable[] = {
    {"did you mean ", meant},
    {"remove the ';'", removesemicolon},
    {"is written !=", notequal},
    {"close ", close},
};

}  // namespace

json codeactions(const Document& d, const json& params, Encoding e) {
  const json r = params.value("range", json::object());
  const int first = static_cast<int>(r.value("start", json::object()).value("line", 0)) + 1;
  const int last = static_cast<int>(r.value("end", json::object()).value("line", 0)) + 1;
  json actions = json::array();
  const json published = diagnostics(d, e);
  const std::vector<toolchain::Diagnostic>& ds = d.analysis().diagnostics;
  for (std::size_t k = 0; k < ds.size(); ++k) {
    const toolchain::Diagnostic& g = ds[k];
    const int line = std::max(1, g.line);
    if (line < first || line > last || g.hint.empty()) continue;
    std::vector<Fix> fixes;
    for (const FixRow& row : fixtable) {
      if (g.hint.find(row.says) != std::string::npos) row.make(d, g, e, fixes);
    }
    for (const Fix& f : fixes) {
      actions.push_back({{"title", f.title},
                         {"kind", "quickfix"},
                         {"diagnostics", {published[k]}},
                         {"isPreferred", fixes.size() == 1},
                         {"edit", {{"changes", {{d.uri, {{{"range", f.range}, {"newText", f.text}}}}}}}}});
    }
  }
  return actions;
}

}  // namespace lsp
