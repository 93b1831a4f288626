// Going from a name to what it stands for: the definition, every reference, and renaming a
// local or a function wherever the document names it.
#include <cctype>

#include "build/language.hpp"
#include "requests.hpp"
#include "text/joined.hpp"
#include "text/lines.hpp"

namespace lsp {

namespace {

// The most characters a name has (what the compiler's symbol table holds).
constexpr std::size_t longestName = 31;

// A location of the protocol over a name at a place.
json location(const Document& d, toolchain::Place at, std::size_t length, Encoding e) {
  return json{{"uri", d.uri}, {"range", range(d.text, d.lines, at, length, e)}};
}

// Why a new name cannot stand for the entity, or "".
std::string refusal(const Document& d, const Entity& target, const std::string& name) {
  if (name.empty() || namelength(name, 0) != name.size()) {
    return toolchain::joined("'", name, "' is no name: a letter or _ first, then letters, digits and _");
  }
  if (name.size() > longestName) return "a name has at most 31 characters";
  for (const std::string& k : toolchain::keywords()) {
    if (k == name) return toolchain::joined("'", name, "' is a keyword");
  }
  const Analysis& a = d.analysis();
  for (const Entity& e : a.entities) {
    if (&e == &target || e.name != name) continue;
    const bool local = e.kind == NameKind::parameter || e.kind == NameKind::local;
    if (!local || e.owner == target.owner || target.owner < 0) return toolchain::joined("'", name, "' already names something here");
  }
  if (target.kind == NameKind::function) {
    // A function's name reaches the assembler, which keeps some names for itself.
    const std::string low = toolchain::lower(name);
    for (const toolchain::MnemonicWords& m : toolchain::mnemonicwords()) {
      if (m.name == low) return toolchain::joined("'", name, "' is an instruction of the assembler");
    }
    const bool reg = low.size() > 1 && low[0] == 'r' &&
                     std::all_of(low.begin() + 1, low.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (reg || low == "fp" || low == "sp" || low == "retval" || low == "rads") return toolchain::joined("'", name, "' is a register's name");
    for (const Entity& e : a.entities) {
      if (e.owner < 0 && &e != &target && toolchain::lower(e.name) == low) return toolchain::joined("'", name, "' differs from '", e.name, "' only in case");
    }
  }
  return "";
}

// Whether an entity may be renamed: a local, a parameter or a function.
bool renamable(const Entity& e) {
  return e.kind == NameKind::local || e.kind == NameKind::parameter || e.kind == NameKind::function;
}

}  // namespace

const Use* useunder(const Document& d, const json& params, Encoding e) {
  const BytePos at = bytepos(d.text, d.lines, params.value("position", json::object()), e);
  const Analysis& a = d.analysis();
  if (const Use* u = a.useat(at.line, at.byte)) return u;
  return nullptr;
}

json definition(const Document& d, const json& params, Encoding e) {
  const Use* u = useunder(d, params, e);
  if (u == nullptr) return nullptr;
  const Entity& target = d.analysis().entities[static_cast<std::size_t>(u->entity)];
  if (target.place.line == 0) return nullptr;
  return location(d, target.place, target.name.size(), e);
}

json references(const Document& d, const json& params, Encoding e) {
  const Use* u = useunder(d, params, e);
  if (u == nullptr) return nullptr;
  const bool declaration = params.value("context", json::object()).value("includeDeclaration", true);
  json list = json::array();
  for (const Use& other : d.analysis().uses) {
    if (other.entity != u->entity || (other.declaration && !declaration)) continue;
    list.push_back(location(d, other.place, other.length, e));
  }
  return list;
}

json preparerename(const Document& d, const json& params, Encoding e) {
  const Use* u = useunder(d, params, e);
  if (u == nullptr) return nullptr;
  const Entity& target = d.analysis().entities[static_cast<std::size_t>(u->entity)];
  if (!renamable(target)) return nullptr;
  return json{{"range", range(d.text, d.lines, u->place, u->length, e)}, {"placeholder", target.name}};
}

json rename(const Document& d, const json& params, Encoding e) {
  const Use* u = useunder(d, params, e);
  if (u == nullptr) return "no name stands there";
  const Analysis& a = d.analysis();
  const Entity& target = a.entities[static_cast<std::size_t>(u->entity)];
  if (!renamable(target)) return "only a local, a parameter or a function can be renamed";
  const std::string name = params.value("newName", "");
  if (const std::string why = refusal(d, target, name); !why.empty()) return why;
  json edits = json::array();
  for (const Use& other : a.uses) {
    if (other.entity == u->entity) {
      edits.push_back({{"range", range(d.text, d.lines, other.place, other.length, e)}, {"newText", name}});
    }
  }
  return json{{"changes", {{d.uri, edits}}}};
}

}  // namespace lsp
