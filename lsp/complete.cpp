// Completion of the names in scope where the cursor stands (the locals of the definition
// around it, the globals, functions, macros and constants declared above it) and of the
// keywords; in an assembly text, the mnemonics, section directives, registers, labels and
// names. Signature help inside a call's parentheses, with the parameter the cursor is at.
#include "build/language.hpp"
#include "requests.hpp"
#include "text/joined.hpp"
#include "run/registers.hpp"

namespace lsp {

namespace {

// The protocol's completion item kinds.
constexpr int itemFunction = 3;
constexpr int itemVariable = 6;
constexpr int itemKeyword = 14;
constexpr int itemConstant = 21;

int itemkind(NameKind k) {
  switch (k) {
    case NameKind::function:
    case NameKind::macro:
    case NameKind::label: return itemFunction;
    case NameKind::constant:
    case NameKind::symbol: return itemConstant;
    default: return itemVariable;
  }
}

json item(const std::string& label, int kind, const std::string& detail) {
  return json{{"label", label}, {"kind", kind}, {"detail", detail}};
}

// An open call on a line before the cursor: the name before its "(" and the commas since.
struct OpenCall {
  std::string name;
  std::size_t commas = 0;
};

// The innermost call the cursor stands in, read from the line's text up to it (strings and a
// comment passed over), so that it works on a line the compiler could not read.
std::optional<OpenCall> opencall(std::string_view line) {
  std::vector<OpenCall> open;
  std::string lastname;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (c == '"') {
      const std::size_t end = line.find('"', k + 1);
      if (end == std::string_view::npos) break;
      k = end;
      lastname.clear();
    } else if (c == '/' && k + 1 < line.size() && line[k + 1] == '/') {
      break;
    } else if (const std::size_t n = namelength(line, k); n > 0 && (k == 0 || namelength(line, k - 1) == 0)) {
      lastname = std::string(line.substr(k, n));
      k += n - 1;
      continue;
    } else if (c == '(') {
      open.push_back(OpenCall{lastname, 0});
    } else if (c == ')') {
      if (!open.empty()) open.pop_back();
    } else if (c == ',') {
      if (!open.empty()) ++open.back().commas;
    }
    if (c != ' ' && c != '\t') lastname.clear();
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (!it->name.empty()) return *it;
  }
  return std::nullopt;
}

json sourceitems(const Document& d, int line) {
  const Analysis& a = d.analysis();
  json items = json::array();
  // The definition the cursor is in, also on a line after its last word, where a new
  // statement is being typed.
  const Region* r = nullptr;
  for (const Region& each : a.regions) {
    if (each.first <= line) r = &each;
  }
  if (r != nullptr) {
    for (int k = r->locals; k < r->end; ++k) {
      const Entity& l = a.entities[static_cast<std::size_t>(k)];
      std::string what = l.kind == NameKind::parameter ? "parameter in r" : "local in r";
      what += std::to_string(l.reg);
      items.push_back(item(l.name, itemVariable, what));
    }
  }
  for (const Entity& e : a.entities) {
    if (e.owner >= 0 || e.place.line == 0 || e.place.line > line) continue;
    items.push_back(item(e.name, itemkind(e.kind), e.kind == NameKind::function ? "function" : e.kind == NameKind::macro ? "macro"
                                                   : e.kind == NameKind::constant ? "constant" : "global"));
  }
  for (const std::string& k : toolchain::keywords()) items.push_back(item(k, itemKeyword, "keyword"));
  return items;
}

json assemblyitems(const Document& d) {
  json items = json::array();
  for (const toolchain::MnemonicWords& m : toolchain::mnemonicwords()) {
    if (!m.statement) continue;
    std::string operands;
    for (const toolchain::Operand o : m.operands) {
      if (!operands.empty()) operands += ' ';
      operands += toolchain::operandword(o);
    }
    items.push_back(item(m.name, itemKeyword, operands));
  }
  for (const std::string& s : toolchain::sections()) items.push_back(item(s, itemKeyword, "section"));
  for (int r = 0; r < 32; ++r) items.push_back(item(std::string(toolchain::regname(r)), itemVariable, toolchain::joined("register r", std::to_string(r))));
  for (const Entity& e : d.analysis().entities) items.push_back(item(e.name, itemkind(e.kind), e.kind == NameKind::label ? "label" : "name"));
  return items;
}

}  // namespace

json completion(const Document& d, const json& params, Encoding e) {
  const BytePos at = bytepos(d.text, d.lines, params.value("position", json::object()), e);
  json items = d.kind == toolchain::Kind::source ? sourceitems(d, at.line) : assemblyitems(d);
  return json{{"isIncomplete", false}, {"items", std::move(items)}};
}

json signaturehelp(const Document& d, const json& params, Encoding e) {
  if (d.kind != toolchain::Kind::source) return nullptr;
  const BytePos at = bytepos(d.text, d.lines, params.value("position", json::object()), e);
  const std::string_view line = d.lines.line(d.text, static_cast<std::size_t>(at.line - 1));
  const std::optional<OpenCall> call = opencall(line.substr(0, at.byte));
  if (!call) return nullptr;
  const Analysis& a = d.analysis();
  for (const Entity& f : a.entities) {
    if (f.owner >= 0 || f.name != call->name || (f.kind != NameKind::function && f.kind != NameKind::macro)) continue;
    std::string label = f.name + "(";
    json parameters = json::array();
    for (std::size_t k = 0; k < f.params.size(); ++k) {
      const std::string& p = a.entities[static_cast<std::size_t>(f.params[k])].name;
      if (k > 0) label += ", ";
      parameters.push_back({{"label", {label.size(), label.size() + p.size()}}});
      label += p;
    }
    label += ")";
    const std::string doc = (f.kind == NameKind::macro ? "macro" : "function") + std::string(", defined at line ") +
                            std::to_string(f.place.line);
    return json{{"signatures", {{{"label", label}, {"documentation", doc}, {"parameters", parameters}}}},
                {"activeSignature", 0},
                {"activeParameter", call->commas}};
  }
  return nullptr;
}

}  // namespace lsp
