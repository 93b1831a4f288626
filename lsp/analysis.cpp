#include "analysis.hpp"

#include <algorithm>
#include <map>

#include "build/language.hpp"
#include "diagnose/checks.hpp"
#include "text/lines.hpp"

namespace lsp {

namespace {

using toolchain::Lexeme;
using toolchain::LexemeKind;
using toolchain::Place;

// Whether a byte may start a name, and go on one.
bool namestart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool namechar(char c) { return namestart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The word kind an assembly token is: a mnemonic or section directive is a keyword.
LexemeKind asmkind(std::string_view token) {
  const std::string low = toolchain::lower(token);
  for (const toolchain::MnemonicWords& m : toolchain::mnemonicwords()) {
    if (m.name == low) return LexemeKind::keyword;
  }
  for (const std::string& s : toolchain::sections()) {
    if (s == low) return LexemeKind::keyword;
  }
  if (token == ".code" || low == ".end") return LexemeKind::keyword;
  const std::size_t digits = token[0] == '-' ? 1 : 0;
  if (token.size() == digits || std::all_of(token.begin() + static_cast<long>(digits), token.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return LexemeKind::number;
  }
  return LexemeKind::name;
}

// ---------------------------------------------------------------- a source's names

struct SourceNames {
  Analysis& a;
  std::map<std::string, int> globals;  // by name, the entity of each global name

  int add(Entity e) {
    a.entities.push_back(std::move(e));
    return static_cast<int>(a.entities.size()) - 1;
  }

  // The place of a constant's name: the name after a def that no parenthesis follows.
  Place constantplace(const std::string& name) const {
    const std::vector<Lexeme>& w = a.words;
    for (std::size_t k = 0; k + 1 < w.size(); ++k) {
      if (w[k].kind == LexemeKind::keyword && w[k].text == "def" && w[k + 1].text == name &&
          (k + 2 >= w.size() || w[k + 2].text != "(")) {
        return w[k + 1].place;
      }
    }
    return {};
  }

  // The entities of the compiler's global names.
  void symbols() {
    const toolchain::Compiled& c = a.program.compiled;
    for (std::size_t i = 1; i < c.symbols.size(); ++i) {
      const toolchain::Symbol& s = c.symbols[i];
      Entity e;
      e.name = s.name;
      e.symbol = static_cast<int>(i);
      e.value = s.value;
      switch (s.kind) {
        case toolchain::SymbolKind::scalar: e.kind = NameKind::global; break;
        case toolchain::SymbolKind::array: e.kind = NameKind::array, e.words = s.arity; break;
        case toolchain::SymbolKind::constant: e.kind = NameKind::constant, e.place = constantplace(s.name); break;
        case toolchain::SymbolKind::function: e.kind = NameKind::function; break;
        case toolchain::SymbolKind::macro: e.kind = NameKind::macro; break;
        case toolchain::SymbolKind::none: continue;
      }
      for (const toolchain::GlobalPlace& g : c.globalplaces) {
        if (g.symbol == e.symbol) e.place = g.place;
      }
      const std::string name = e.name;
      globals[name] = add(std::move(e));
    }
  }

  // The first line of each declaration: the lines whose first word stands in the first column.
  std::vector<int> declarationlines() const {
    std::vector<int> lines;
    for (const Lexeme& w : a.words) {
      if (w.place.column == 1 && (lines.empty() || lines.back() != w.place.line)) lines.push_back(w.place.line);
    }
    return lines;
  }

  // The line of the last word before a line (0 for none): a definition's region ends there,
  // the blank and comment lines before the next declaration left out.
  int lastwordline(int before) const {
    const auto after = std::lower_bound(a.words.begin(), a.words.end(), before,
                                        [](const Lexeme& w, int line) { return w.place.line < line; });
    return after == a.words.begin() ? 0 : (after - 1)->place.line;
  }

  // Each definition's region, its parameters and locals.
  void definitions() {
    const std::vector<toolchain::Definition>& ds = a.program.compiled.definitions;
    const std::vector<int> starts = declarationlines();
    const int lastline = a.words.empty() ? 0 : a.words.back().place.line;
    for (std::size_t k = 0; k < ds.size(); ++k) {
      const toolchain::Definition& d = ds[k];
      const auto found = globals.find(toolchain::symbolname(a.program, d.symbol));
      if (found == globals.end() || d.place.line == 0) continue;
      const auto next = std::upper_bound(starts.begin(), starts.end(), d.place.line);
      Region r{d.place.line, std::max(d.place.line, lastwordline(next == starts.end() ? lastline + 1 : *next)), found->second, k,
               static_cast<int>(a.entities.size()), 0};
      std::vector<int> params;
      for (std::size_t j = 0; j < d.locals.size(); ++j) {
        Entity l;
        l.kind = static_cast<int>(j) < d.params ? NameKind::parameter : NameKind::local;
        l.name = d.locals[j].name;
        l.reg = d.locals[j].reg;
        l.owner = found->second;
        const int id = add(std::move(l));
        if (static_cast<int>(j) < d.params) params.push_back(id);
      }
      r.end = static_cast<int>(a.entities.size());
      Entity& f = a.entities[static_cast<std::size_t>(found->second)];
      if (f.place.line == 0 || d.body) f.place = d.place, f.line = d.place.line;
      if (f.params.empty() || d.body) f.params = params;
      a.regions.push_back(r);
    }
  }

  // The entity a name at a place stands for: a local of the definition around it, else a global.
  int resolve(const Lexeme& w) const {
    if (const Region* r = a.regionat(w.place.line)) {
      for (int e = r->locals; e < r->end; ++e) {
        if (a.entities[static_cast<std::size_t>(e)].name == w.text) return e;
      }
    }
    const auto g = globals.find(w.text);
    return g == globals.end() ? -1 : g->second;
  }

  void uses() {
    for (const Lexeme& w : a.words) {
      if (w.kind != LexemeKind::name) continue;
      const int e = resolve(w);
      if (e < 0) continue;
      Entity& ent = a.entities[static_cast<std::size_t>(e)];
      bool declaration = ent.place == w.place;
      if (ent.place.line == 0) {  // a local is declared where it is first written
        ent.place = w.place;
        declaration = true;
      }
      const Region* r = a.regionat(w.place.line);
      if (r != nullptr && a.program.compiled.definitions[r->definition].place == w.place) declaration = true;
      a.uses.push_back(Use{w.place, w.text.size(), e, declaration});
    }
  }
};

// ---------------------------------------------------------------- an assembly text's names

void asmnames(Analysis& a) {
  std::map<std::string, int> byname;  // by the name in upper case
  const auto declare = [&](const Lexeme& w, NameKind kind) {
    const std::string key = toolchain::upper(w.text);
    if (byname.count(key) != 0) return;
    Entity e;
    e.kind = kind;
    e.name = w.text;
    e.place = w.place;
    byname[key] = static_cast<int>(a.entities.size());
    a.entities.push_back(std::move(e));
  };
  std::string section;
  std::size_t inSymbol = 0;  // the tokens read of the symbol section
  for (std::size_t k = 0; k < a.words.size(); ++k) {
    const Lexeme& w = a.words[k];
    if (w.kind == LexemeKind::keyword && w.text[0] == '.') {
      section = toolchain::lower(w.text), inSymbol = 0;
      continue;
    }
    if (section == ".symbol" && inSymbol++ % 2 == 0 && w.kind == LexemeKind::name) declare(w, NameKind::symbol);
    if (section == ".code" && w.text == ":" && k + 1 < a.words.size() && a.words[k + 1].place.line == w.place.line &&
        a.words[k + 1].kind == LexemeKind::name) {
      declare(a.words[k + 1], NameKind::label);
    }
  }
  const toolchain::Assembled& as = a.program.assembled;
  for (const auto* list : {&as.labels, &as.names}) {
    for (const toolchain::Label& l : *list) {
      const auto it = byname.find(l.name);
      if (it == byname.end()) continue;
      Entity& e = a.entities[static_cast<std::size_t>(it->second)];
      e.value = l.address;
      e.valued = true;
    }
  }
  for (const Lexeme& w : a.words) {
    if (w.kind != LexemeKind::name) continue;
    const auto it = byname.find(toolchain::upper(w.text));
    if (it == byname.end()) continue;
    const Entity& e = a.entities[static_cast<std::size_t>(it->second)];
    a.uses.push_back(Use{w.place, w.text.size(), it->second, e.place == w.place});
  }
}

}  // namespace

std::size_t namelength(std::string_view line, std::size_t k) {
  if (k >= line.size() || !namestart(line[k])) return 0;
  std::size_t n = k;
  while (n < line.size() && namechar(line[n])) ++n;
  return n - k;
}

std::vector<Lexeme> asmwords(std::string_view text) {
  std::vector<Lexeme> words;
  int line = 1;
  std::size_t column = 1;
  for (std::size_t k = 0; k < text.size();) {
    const char c = text[k];
    if (c == '\n') {
      ++line, column = 1, ++k;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++column, ++k;
      continue;
    }
    std::size_t end = k;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view token = text.substr(k, end - k);
    if (token == ";") {
      while (k < text.size() && text[k] != '\n') ++k;
      continue;
    }
    std::size_t at = column;
    if (token.size() > 1 && (token[0] == ':' || token[0] == '#' || token[0] == '@' || token[0] == '+')) {
      words.push_back(Lexeme{LexemeKind::word, std::string(token.substr(0, 1)), Place{line, at}});
      token.remove_prefix(1);
      ++at;
    }
    words.push_back(Lexeme{asmkind(token), std::string(token), Place{line, at}});
    column += end - k;
    k = end;
  }
  return words;
}

const Use* Analysis::useat(int line, std::size_t byte) const {
  for (const Use& u : uses) {
    if (u.place.line == line && byte + 1 >= u.place.column && byte + 1 <= u.place.column + u.length) return &u;
  }
  return nullptr;
}

const Region* Analysis::regionat(int line) const {
  // The regions stand in the order of the text, one after another.
  const auto after = std::upper_bound(regions.begin(), regions.end(), line,
                                      [](int l, const Region& r) { return l < r.first; });
  if (after == regions.begin()) return nullptr;
  const Region& r = *(after - 1);
  return line <= r.last ? &r : nullptr;
}

Analysis analyse(const std::string& path, toolchain::Kind kind, std::string_view text) {
  Analysis a;
  a.program = toolchain::build(path, kind, text);
  if (a.program.failed == toolchain::Stage::none) a.index.emplace(a.program);
  a.diagnostics = toolchain::check(a.program);
  if (a.program.failed != toolchain::Stage::none) a.diagnostics.push_back(toolchain::builddiagnostic(a.program));
  if (kind == toolchain::Kind::source) {
    a.words = a.program.compiled.lexemes;
    SourceNames names{a, {}};
    names.symbols();
    names.definitions();
    names.uses();
  } else {
    a.words = asmwords(text);
    asmnames(a);
  }
  return a;
}

}  // namespace lsp
