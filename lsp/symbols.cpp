// The document's outline and the colours of its names: document symbols as a tree (each
// function with its parameters and locals; the globals, macros and constants; an assembly
// text's labels and names), and semantic tokens that tell a function from a macro, a global
// from a local, a parameter from a constant.
#include "requests.hpp"
#include "text/joined.hpp"

namespace lsp {

namespace {

// The protocol's symbol kinds.
constexpr int symbolFunction = 12;
constexpr int symbolVariable = 13;
constexpr int symbolConstant = 14;
constexpr int symbolArray = 18;

// The legend's token types and modifiers, in the order the tokens number them.
constexpr const char* tokenTypes[] = {"function", "macro", "variable", "parameter"};
constexpr const char* tokenModifiers[] = {"declaration", "readonly", "static"};
enum TokenType { typeFunction, typeMacro, typeVariable, typeParameter };
enum TokenModifier { modDeclaration = 1, modReadonly = 2, modStatic = 4 };

// The symbol kind and detail an entity is shown with.
int symbolkind(NameKind k) {
  switch (k) {
    case NameKind::function:
    case NameKind::macro:
    case NameKind::label: return symbolFunction;
    case NameKind::constant:
    case NameKind::symbol: return symbolConstant;
    case NameKind::array: return symbolArray;
    default: return symbolVariable;
  }
}

std::string detail(const Entity& e) {
  switch (e.kind) {
    case NameKind::function: return "function";
    case NameKind::macro: return "macro";
    case NameKind::constant: return toolchain::joined("constant ", std::to_string(e.value));
    case NameKind::global: return toolchain::joined("global at ", std::to_string(e.value));
    case NameKind::array: return toolchain::joined("array at ", std::to_string(e.value), ", ", std::to_string(e.words), " words");
    case NameKind::parameter: return toolchain::joined("parameter in r", std::to_string(e.reg));
    case NameKind::local: return toolchain::joined("local in r", std::to_string(e.reg));
    case NameKind::label: return e.valued ? toolchain::joined("label at ", std::to_string(e.value)) : "label";
    case NameKind::symbol: return e.valued ? toolchain::joined("= ", std::to_string(e.value)) : "name";
  }
  return "";
}

json symbol(const Document& d, const Entity& e, json whole, Encoding enc) {
  const json name = range(d.text, d.lines, e.place, e.name.size(), enc);
  return json{{"name", e.name}, {"detail", detail(e)}, {"kind", symbolkind(e.kind)}, {"range", whole.is_null() ? name : whole},
              {"selectionRange", name}};
}

}  // namespace

json documentsymbols(const Document& d, Encoding enc) {
  const Analysis& a = d.analysis();
  json list = json::array();
  for (std::size_t k = 0; k < a.entities.size(); ++k) {
    const Entity& e = a.entities[k];
    if (e.owner >= 0 || e.place.line == 0) continue;
    json whole;
    json children = json::array();
    for (const Region& r : a.regions) {
      if (r.entity != static_cast<int>(k) || r.first != e.place.line) continue;
      const std::size_t lastline = static_cast<std::size_t>(r.last - 1);
      whole = json{{"start", {{"line", r.first - 1}, {"character", 0}}},
                   {"end", {{"line", r.last - 1}, {"character", units(d.lines.line(d.text, lastline), SIZE_MAX, enc)}}}};
      for (int l = r.locals; l < r.end; ++l) {
        const Entity& local = a.entities[static_cast<std::size_t>(l)];
        if (local.place.line > 0) children.push_back(symbol(d, local, nullptr, enc));
      }
    }
    json item = symbol(d, e, whole, enc);
    if (!children.empty()) item["children"] = std::move(children);
    list.push_back(std::move(item));
  }
  return list;
}

json semanticlegend() { return json{{"tokenTypes", tokenTypes}, {"tokenModifiers", tokenModifiers}}; }

json semantictokens(const Document& d, Encoding enc) {
  const Analysis& a = d.analysis();
  json data = json::array();
  int lastline = 1;
  std::size_t laststart = 0;
  for (const Use& u : a.uses) {
    const Entity& e = a.entities[static_cast<std::size_t>(u.entity)];
    int type = typeVariable;
    int mods = u.declaration ? modDeclaration : 0;
    switch (e.kind) {
      case NameKind::function:
      case NameKind::label: type = typeFunction; break;
      case NameKind::macro: type = typeMacro; break;
      case NameKind::parameter: type = typeParameter; break;
      case NameKind::local: break;
      case NameKind::global:
      case NameKind::array: mods |= modStatic; break;
      case NameKind::constant:
      case NameKind::symbol: mods |= modReadonly | modStatic; break;
    }
    const std::string_view line = d.lines.line(d.text, static_cast<std::size_t>(u.place.line - 1));
    const std::size_t byte = u.place.column - 1;
    const std::size_t start = units(line, byte, enc);
    const std::size_t length = units(line, byte + u.length, enc) - start;
    const int dline = u.place.line - lastline;
    data.push_back(dline);
    data.push_back(dline == 0 ? start - laststart : start);
    data.push_back(length);
    data.push_back(type);
    data.push_back(mods);
    lastline = u.place.line;
    laststart = start;
  }
  return json{{"data", std::move(data)}};
}

}  // namespace lsp
