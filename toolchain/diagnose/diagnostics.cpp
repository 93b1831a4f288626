#include "diagnose/diagnostics.hpp"
#include "diagnose/messages.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "build/disassemble.hpp"
#include "diagnose/hints.hpp"
#include "diagnose/indentation.hpp"
#include "isa.hpp"
#include "build/codeindex.hpp"
#include "build/program.hpp"
#include "text/fillin.hpp"
#include "text/lines.hpp"

namespace toolchain {

namespace {

// ---------------------------------------------------------------- text for a terminal

// The length of the valid UTF-8 sequence of a printable character at s[k] (2 to 4 bytes), 0 if
// there is none.
std::size_t utf8length(std::string_view s, std::size_t k) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(k);
  std::size_t n = 0;
  std::uint32_t code = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    code = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    code = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    code = c & 0x07u;
  } else {
    return 0;
  }
  if (k + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(k + i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (b(k + i) & 0x3Fu);
  }
  const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool control = code >= 0x80 && code <= 0x9F;  // C1: a terminal obeys them as ESC sequences
  return overlong || surrogate || control || code > 0x10FFFF ? 0 : n;
}

// The characters a piece of input shows as, one by one: each with its bytes and its text.
struct Shown {
  std::size_t bytes;
  std::string text;
};

Shown shownat(std::string_view s, std::size_t k) {
  const auto c = static_cast<unsigned char>(s[k]);
  if (c == '\t' || (c >= 32 && c < 127)) return {1, std::string(1, static_cast<char>(c))};
  if (const std::size_t n = utf8length(s, k); n != 0) return {n, std::string(s.substr(k, n))};
  std::array<char, 5> hex;
  std::snprintf(hex.data(), hex.size(), "\\x%02X", c);
  return {1, hex.data()};
}

// The caret under byte `column` (from 1) of a line: a tab under each tab, a blank under
// every other character shown before it.
std::string caretline(std::string_view line, std::size_t column) {
  std::string caret;
  for (std::size_t k = 0; k + 1 < column && k < line.size();) {
    const Shown c = shownat(line, k);
    if (c.text == "\t") {
      caret += '\t';
    } else {
      caret.append(c.text.size() == c.bytes && c.bytes > 1 ? 1 : c.text.size(), ' ');  // a UTF-8 character is one
    }
    k += c.bytes;
  }
  return caret + "^";
}

// ---------------------------------------------------------------- places in the source

struct At {
  int line = 0;
  std::size_t column = 0;
};

bool isblank(unsigned char c) { return c <= ' ' || (c >= 128 && c < 255); }
bool isnamechar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text of a source line without its comment, as the lexer reads it.
std::string_view code(std::string_view line) {
  bool instring = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') instring = !instring;
    if (!instring && line[k] == '/' && k + 1 < line.size() && line[k + 1] == '/') return line.substr(0, k);
  }
  return line;
}

// Just after the last token before a place that compile's layout made a line end of (the
// first token of the next line, or of the next piece of a line longer than a piece): on the
// nearest line that holds a token, where the line-end error belongs.
At lineend(std::string_view source, At at) {
  for (int l = at.line; l >= 1; --l) {
    const std::string text = textline(source, l);
    std::string_view c = code(text);
    if (l == at.line) c = c.substr(0, std::min(c.size(), at.column == 0 ? 0 : at.column - 1));
    while (!c.empty() && isblank(static_cast<unsigned char>(c.back()))) c.remove_suffix(1);
    if (!c.empty()) return {l, c.size() + 1};
  }
  return {at.line, 1};
}

// The nearest place at or before `from` where the name stands as a word (followed by "(",
// blanks between, when it is a call).
At findname(std::string_view source, std::string_view name, At from, bool call) {
  if (name.empty()) return from;
  for (int l = from.line; l >= 1; --l) {
    const std::string text = textline(source, l);
    const std::string_view c = code(text);
    std::size_t end =
        l == from.line ? std::min(c.size(), from.column == 0 ? c.size() : from.column - 1 + name.size()) : c.size();
    for (std::size_t k = c.rfind(name, end); k != std::string_view::npos;
         k = k == 0 ? std::string_view::npos : c.rfind(name, k - 1)) {
      const std::size_t after = k + name.size();
      if (k > 0 && isnamechar(c[k - 1])) continue;
      if (after < c.size() && isnamechar(c[after])) continue;
      if (call) {
        std::size_t p = after;
        while (p < c.size() && (c[p] == ' ' || c[p] == '\t')) ++p;
        if (p >= c.size() || c[p] != '(') continue;
      }
      return {l, k + 1};
    }
  }
  return from;
}

// The statement that starts at a place: the rest of its line, without comment and blanks.
std::string statementat(std::string_view source, Place place) {
  const std::string text = textline(source, place.line);
  std::string_view c = code(text);
  c.remove_prefix(std::min(c.size(), place.column == 0 ? 0 : place.column - 1));
  while (!c.empty() && isblank(static_cast<unsigned char>(c.back()))) c.remove_suffix(1);
  return std::string(c);
}

// ---------------------------------------------------------------- words of a row

// A diagnostic from a row: its words with the name and token put in, the program's own
// message behind them in brackets.
void words(Diagnostic& d, const Message* row, std::string_view original, std::string_view name,
           std::string_view token) {
  const std::string n = shown(name);
  const std::string t = shown(token);
  const auto value = [&n, &t](std::string_view key) -> std::optional<std::string> {
    if (key == "name") return n;
    if (key == "token") return t;
    return std::nullopt;
  };
  if (row != nullptr) {
    d.message = fillin(row->wording, value);
    d.hint = fillin(row->hint, value);
  } else {
    d.message = "the toolchain's table has no words for this message";
    d.hint = "look the message up in docs/tools.md";
  }
  d.message += " [" + shown(original) + "]";
}

void place(Diagnostic& d, std::string_view source, At at) {
  d.line = at.line;
  d.column = at.column;
  d.source = textline(source, at.line);
}

// ---------------------------------------------------------------- the stages

}  // namespace

std::vector<std::string> scope(const Program& p, const std::vector<std::string>& locals) {
  std::vector<std::string> names = locals;
  for (const Symbol& s : p.compiled.symbols) {
    if (s.kind != SymbolKind::none && !s.name.empty()) names.push_back(s.name);
  }
  return names;
}

namespace {

// A compile error that a line's indentation caused is said as indentation, at that line:
// the layout filter made a token of its change of column (or the line's first token stands
// where the parser cannot take it), on the line the reading of the text names. A line that
// compile cuts in pieces is named in any error on it.
void layout(Diagnostic& d, const Program& p, const CompileStop& s, At at, std::string_view message) {
  for (const IndentFinding& f : indentation(p.text, p.compiled.pieces)) {
    if (f.kind == Indent::longline && f.place.line == d.line) {
      d.notes.push_back(f.message);
    } else if (f.kind != Indent::longline && f.kind != Indent::tab && f.kind != Indent::emptybody &&
               f.piece == s.line && (s.layout || at.column == f.place.column)) {
      d.message = f.message + " [" + shown(message) + "]";
      d.hint = f.hint;
      place(d, p.text, At{f.place.line, f.place.column});
      d.notes.clear();
      return;
    }
  }
}

Diagnostic compilediagnostic(const Program& p) {
  Diagnostic d;
  d.file = p.path;
  const CompileStop& s = *p.compiled.stop;
  // A stop in a driver's main lies in the driver's text, whose lines count from its own first.
  const std::string& text = s.driver ? p.driver : p.text;
  std::string message = s.message;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  const Place where = textplace(s.driver ? p.compiled.driverpieces : p.compiled.pieces, s.line, s.column);
  const At at{where.line, where.column};
  if (!s.located) {
    Cause cause = Cause::any;
    if (message == "lex error token length = 0") {
      const std::string line = textline(text, at.line);
      const bool empty = at.column >= 1 && at.column < line.size() && line[at.column] == '"';
      cause = empty ? Cause::emptystring : Cause::unclosedstring;
    }
    words(d, findmessage(Tool::compile, Form::plain, message, compiler::esNone, cause), message, "", "");
    if (message != "memory exhausted") place(d, text, at);
    return d;
  }
  words(d, findmessage(Tool::compile, Form::located, message, static_cast<compiler::ErrorSite>(s.site)), message, s.name, s.token);
  if (s.generating) {
    // Found while the code was written, after the whole source was read: at the statement.
    const Place here = s.origin.place;
    place(d, text, At{here.line, here.column});
  } else if (message == "unknown function" || message == "dovar: expect variable" ||
             message == "redefine global name" || message == "identifier type mismatch") {
    place(d, text, findname(text, s.name, s.layout ? lineend(text, at) : at, message == "unknown function"));
  } else if (message == "illegal character") {
    const std::string line = textline(text, at.line);
    std::size_t k = 0;
    while (k < line.size() && line[k] != '\0' && static_cast<unsigned char>(line[k]) != 255) ++k;
    place(d, text, At{at.line, k + 1});
  } else if (s.layout) {
    place(d, text, lineend(text, at));
  } else {
    place(d, text, at);
  }
  if (!s.generating) {
    std::string previous;
    for (int l = d.line - 1; l >= 1 && previous.empty(); --l) {
      previous = std::string(code(textline(p.text, l)));
      while (!previous.empty() && isblank(static_cast<unsigned char>(previous.back()))) previous.pop_back();
    }
    HintContext c{d.source, d.column, previous, s.name, {}, d.hint};
    if (message == "unknown function") c.near = nearnames(s.name, scope(p, s.locals));
    if (std::optional<std::string> hint = hintfor(c)) d.hint = std::move(*hint);
  }
  if (s.driver) {
    d.file = "the test's main";
  } else if (!s.generating) {
    layout(d, p, s, at, message);
  }
  return d;
}

Diagnostic assemblediagnostic(const Program& p) {
  Diagnostic d;
  d.file = p.path;
  const AssembleStop& s = *p.assembled.stop;
  std::string message = s.message;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  const std::string& text = p.kind == Kind::source ? p.compiled.text : p.text;
  Form form = s.pass == 1 ? Form::pass1 : Form::error;
  std::string name;
  int line = s.pass == 1 ? s.line : 0;
  if (s.pass == 2 && message == "undefine symbol") {
    // "NAME error: undefine symbol": where the name is used.
    form = Form::fixup;
    const std::string& out = p.assembled.messages;
    name = out.substr(0, out.find(" error:"));
    for (int l = 1; line == 0 && !textline(text, l).empty(); ++l) {
      const std::string t = textline(text, l);
      if (t[0] != ';' && t[0] != ':' && tokencolumn(t, " " + name) != 0) line = l;
    }
  }
  const std::string asmtext = line != 0 ? textline(text, line) : "";
  // vornax speaks of names in upper case: the text's own spelling is the one to show.
  const std::string said = form == Form::fixup ? name : s.token;
  const std::size_t column = tokencolumn(asmtext, said);
  const std::string spelt = column != 0 ? asmtext.substr(column - 1, said.size()) : said;
  words(d, findmessage(Tool::vornax, form, message), message, form == Form::fixup ? spelt : name,
        form == Form::fixup ? s.token : spelt);
  if (line == 0) return d;
  if (p.kind == Kind::source) {
    // Compiled code: at the statement that made the line, with the line shown.
    d.asmline = line;
    d.assembly = asmtext;
    const Place at = static_cast<std::size_t>(line) <= p.compiled.origins.size()
                                   ? p.compiled.origins[static_cast<std::size_t>(line) - 1].place
                                   : Place{};
    if (at.line != 0) place(d, p.text, At{at.line, at.column});
  } else {
    place(d, text, At{line, column});
  }
  return d;
}

// ---------------------------------------------------------------- run-time errors

// Which of its causes an "address out of range" has: what the instruction does to memory.
Cause rangecause(const Fault& f) {
  if (f.fetch) return Cause::fetch;
  switch (isa::decode(f.word).op) {
    case isa::opLD:
    case isa::opLDD:
    case isa::opLDX: return Cause::load;
    case isa::opST:
    case isa::opSTD:
    case isa::opSTX: return Cause::store;
    case isa::opPUSH: return Cause::push;
    case isa::opPOP: return Cause::pop;
    default: return Cause::string;
  }
}

// The text of the instruction word at an address of the session's memory.
std::string instructionat(const Session& s, std::int32_t addr) {
  if (addr < 0 || addr >= isa::memSize) return "";
  return instructiontext(isa::decode(s.word(addr)));
}

// The registers of a core by name: the calling convention's, then the function's locals.
std::string registers(const Program& p, const Session& s, int core, int function) {
  const auto reg = s.cpu(core).reg;
  const auto value = [&](int r) { return std::to_string(reg[static_cast<std::size_t>(r)]); };
  std::string text = "registers of core " + std::to_string(core) + ": fp " + value(isa::regFP) + ", sp " +
                     value(isa::regSP) + ", retval " + value(isa::regRETVAL) + ", rads " + value(isa::regRADS);
  if (const Definition* d = definitionof(p, function); d != nullptr && !d->locals.empty()) {
    text += "; locals:";
    for (const Local& l : d->locals)
      text += " " + l.name + " (r" + std::to_string(l.reg) + ") " + value(l.reg) + ",";
    text.pop_back();
  } else if (p.kind != Kind::source) {
    std::string others;
    for (int r = 1; r < isa::regRADS; ++r) {
      if (reg[static_cast<std::size_t>(r)] != 0) others += " r" + std::to_string(r) + " " + value(r) + ",";
    }
    if (!others.empty()) text += ";" + others.substr(0, others.size() - 1);
  }
  return text;
}

}  // namespace

std::string shown(std::string_view bytes) {
  std::string out;
  for (std::size_t k = 0; k < bytes.size();) {
    const Shown c = shownat(bytes, k);
    out += c.text;
    k += c.bytes;
  }
  return out;
}

Diagnostic builddiagnostic(const Program& p) {
  if (p.failed == Stage::compile && p.compiled.stop) return compilediagnostic(p);
  if (p.failed == Stage::assemble && p.assembled.stop) return assemblediagnostic(p);
  Diagnostic d;
  d.file = p.path;
  d.message = "the program did not build";
  d.hint = "run it with --raw to see what the programs printed";
  return d;
}

Diagnostic loaddiagnostic(const Program& p, std::string_view message) {
  Diagnostic d;
  d.file = p.path;
  words(d, findmessage(Tool::vornsim, Form::plain, message), message, "", "");
  return d;
}

Diagnostic faultdiagnostic(const Program& p, const Session& s) {
  Diagnostic d;
  d.file = p.path;
  d.severity = Severity::runtime;
  const Fault& f = *s.fault();
  const Message* row = findmessage(Tool::vornsim, Form::runtime, f.text, compiler::esNone,
                                   f.text == "address out of range" ? rangecause(f) : Cause::any);
  const std::string original = f.text + " at " + std::to_string(f.at);
  words(d, row, original, "", "");
  // The instruction to speak of: a fetch outside memory speaks of the jump that led there.
  const std::int32_t from = f.fetch ? s.previous(f.core) : f.at;
  std::string where;
  const CodeIndex index(p);
  const LineOrigin origin = p.kind == Kind::source ? index.origin(from) : LineOrigin{};
  if (p.kind == Kind::source && origin.place.line != 0) {
    place(d, p.text, At{origin.place.line, 0});
    where = " in " + shown(symbolname(p, origin.function)) + "(), in '" + shown(statementat(p.text, origin.place)) + "'";
  } else if (p.kind == Kind::assembly && index.asmline(from) != 0) {
    const int line = index.asmline(from);
    place(d, p.text, At{line, 0});
    const std::string& label = index.functionat(from);
    const std::string text = textline(p.text, line);
    std::size_t first = 0;
    while (first < text.size() && isblank(static_cast<unsigned char>(text[first]))) ++first;
    where = (label.empty() ? "" : " after the label " + shown(lower(label))) + ", in '" +
            shown(statementat(text, {1, first + 1})) + "'";
  }
  if (f.fetch) {
    where = " (address " + std::to_string(f.at) + ")" +
            (from >= 0 ? ", after '" + instructionat(s, from) + "' at " + std::to_string(from) : "") + where;
  }
  const std::size_t bracket = d.message.rfind(" [");
  d.message.insert(bracket, where);
  if (!f.fetch)
    d.notes.push_back("at address " + std::to_string(f.at) + ": " + instructionat(s, f.at) + ", on core " +
                      std::to_string(f.core));
  if (p.kind == Kind::source) {
    const int line = index.asmline(from);
    if (line != 0)
      d.notes.push_back("assembly line " + std::to_string(line) + ": " + shown(textline(p.compiled.text, line)));
  }
  d.notes.push_back(registers(p, s, f.core, origin.function));
  return d;
}

std::string render(const Diagnostic& d) {
  std::string out = shown(d.file);
  if (d.line != 0) out.append(1, ':').append(std::to_string(d.line));
  if (d.line != 0 && d.column != 0) out.append(1, ':').append(std::to_string(d.column));
  const char* kind = d.severity == Severity::warning   ? "warning"
                     : d.severity == Severity::runtime ? "run-time error"
                                                       : "error";
  out += std::string(": ") + kind + ": " + d.message + "\n";
  if (d.line != 0) {
    out += shown(d.source) + "\n";
    if (d.column != 0) out += caretline(d.source, d.column) + "\n";
  }
  if (d.asmline != 0) out += "  from the assembly line " + std::to_string(d.asmline) + ": " + shown(d.assembly) + "\n";
  for (const std::string& n : d.notes) out += "  " + n + "\n";
  if (!d.hint.empty()) out += "help: " + d.hint + "\n";
  return out;
}

}  // namespace toolchain
