// What a name is, shown where the pointer rests: a function's signature and where it is
// defined, a local's register, a global's address and size, a macro's or constant's
// definition; in an assembly text, a label's address, a name's value, and what the
// instructions of a line do, in the words of the machine's explanations.
#include "build/codeindex.hpp"
#include "debug/explain.hpp"
#include "requests.hpp"
#include "run/registers.hpp"
#include "text/joined.hpp"
#include "text/lines.hpp"

namespace lsp {

namespace {

// A block of code in the hover's markdown, in the document's language.
std::string codeblock(const Document& d, const std::string& code) {
  return toolchain::joined("```", d.kind == toolchain::Kind::source ? "vorn" : "vorn-asm", "\n", code, "\n```\n");
}

// A function's or macro's header as it is called: name(a, b).
std::string signature(const Analysis& a, const Entity& f) {
  std::string text = f.name + "(";
  for (std::size_t k = 0; k < f.params.size(); ++k) {
    if (k > 0) text += ", ";
    text += a.entities[static_cast<std::size_t>(f.params[k])].name;
  }
  return text + ")";
}

// The source line a definition stands on, its indentation taken off.
std::string definitionline(const Document& d, int line) {
  std::string text = toolchain::textline(d.text, line);
  text.erase(0, text.find_first_not_of(" \t"));
  return text;
}

// The code of a compiled function, by its addresses.
std::string codeof(const Analysis& a, const Entity& f) {
  if (!a.index) return "";
  const std::size_t n = a.index->find(f.name);
  if (n == 0) return "";
  const toolchain::FunctionCode& c = a.index->functioncode(n);
  return toolchain::joined("\n\nits code: addresses ", std::to_string(c.entry), " to ", std::to_string(c.end - 1));
}

std::string describe(const Document& d, const Entity& e) {
  using toolchain::joined;
  using std::to_string;
  const Analysis& a = d.analysis();
  const std::string at = e.place.line > 0 ? joined("line ", to_string(e.place.line)) : "no line";
  switch (e.kind) {
    case NameKind::function: return joined(codeblock(d, signature(a, e)), "function, defined at ", at, codeof(a, e));
    case NameKind::macro: return joined(codeblock(d, definitionline(d, e.line)), "macro, defined at ", at);
    case NameKind::constant:
      return joined(codeblock(d, joined("def ", e.name, " ", to_string(e.value))), "constant, defined at ", at);
    case NameKind::global:
      return joined(codeblock(d, e.name), "global variable at address ", to_string(e.value), ", 1 word, declared at ", at);
    case NameKind::array:
      return joined(codeblock(d, joined(e.name, "[", to_string(e.words), "]")), "global array at addresses ",
                    to_string(e.value), " to ", to_string(e.value + e.words - 1), ", ", to_string(e.words),
                    " words, declared at ", at);
    case NameKind::parameter:
    case NameKind::local: {
      const Entity& f = a.entities[static_cast<std::size_t>(e.owner)];
      const std::string_view reg = toolchain::regname(e.reg);
      return joined(codeblock(d, e.name), e.kind == NameKind::parameter ? "parameter" : "local", " of ", f.name,
                    ", in register ", reg, reg[0] == 'r' ? "" : joined(" (r", to_string(e.reg), ")"));
    }
    case NameKind::label:
      return joined(codeblock(d, joined(":", e.name)), "label",
                    e.valued ? joined(", address ", to_string(e.value)) : "", ", at ", at);
    case NameKind::symbol:
      return joined(codeblock(d, joined(e.name, e.valued ? joined(" ", to_string(e.value)) : "")),
                    "name of the symbol section, at ", at);
  }
  return "";
}

// What the instructions an assembly line made do, each with its address.
std::string explainline(const Document& d, int line) {
  const Analysis& a = d.analysis();
  if (!a.index) return "";
  std::string text;
  const toolchain::CodeIndex& index = *a.index;
  for (std::int32_t pc = index.codestart(); pc < index.codestart() + static_cast<std::int32_t>(index.size()); ++pc) {
    if (index.asmline(pc) != line) continue;
    const std::int32_t word = index.loaded(pc);
    text += toolchain::joined("`", std::to_string(pc), ": ", index.text(pc), "` ",
                              toolchain::explain(a.program, index, word, pc), "\n\n");
  }
  return text;
}

// The word of an assembly text at a place, or nullptr.
const toolchain::Lexeme* wordat(const Analysis& a, int line, std::size_t byte) {
  for (const toolchain::Lexeme& w : a.words) {
    if (w.place.line == line && byte + 1 >= w.place.column && byte + 1 < w.place.column + w.text.size() + 1) return &w;
  }
  return nullptr;
}

}  // namespace

json hover(const Document& d, const json& params, Encoding e) {
  const Analysis& a = d.analysis();
  std::string text;
  json where;
  if (const Use* u = useunder(d, params, e)) {
    text = describe(d, a.entities[static_cast<std::size_t>(u->entity)]);
    where = range(d.text, d.lines, u->place, u->length, e);
  } else if (d.kind == toolchain::Kind::assembly) {
    const BytePos at = bytepos(d.text, d.lines, params.value("position", json::object()), e);
    const toolchain::Lexeme* w = wordat(a, at.line, at.byte);
    if (w != nullptr && w->kind == toolchain::LexemeKind::keyword && w->text[0] != '.') {
      text = explainline(d, at.line);
      where = range(d.text, d.lines, w->place, w->text.size(), e);
    }
  }
  if (text.empty()) return nullptr;
  return json{{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", where}};
}

}  // namespace lsp
