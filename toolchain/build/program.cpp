#include "build/program.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "assembler/names.hpp"
#include "isa.hpp"

namespace toolchain {

namespace {

constexpr std::string_view byteordermark = "\xEF\xBB\xBF";

bool endswith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

std::optional<Kind> kindof(std::string_view path) {
  if (endswith(path, ".vn")) return Kind::source;
  if (endswith(path, ".s")) return Kind::assembly;
  if (endswith(path, ".obj")) return Kind::object;
  return std::nullopt;
}

Kind kindoftext(std::string_view text) {
  if (text.substr(0, byteordermark.size()) == byteordermark) text.remove_prefix(byteordermark.size());
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t k = 0;
  const auto skipblanks = [&] {
    while (k < text.size() && blank(text[k])) ++k;
  };
  // The first token that is no assembly comment (a ";" of its own, to the end of its line).
  std::string_view token;
  for (skipblanks(); k < text.size(); skipblanks()) {
    const std::size_t start = k;
    while (k < text.size() && !blank(text[k])) ++k;
    token = text.substr(start, k - start);
    if (token != ";") break;
    k = std::min(text.size(), text.find('\n', start));
    token = {};
  }
  std::string lower(token);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == ".symbol") return Kind::assembly;
  // An object file: the magic number, blanks perhaps, and a comma.
  const std::string magic = std::to_string(isa::objMagic);
  if (token.substr(0, magic.size()) == magic) {
    const std::size_t after = text.find_first_not_of(" \t\r\n", static_cast<std::size_t>(token.data() - text.data()) + magic.size());
    if (after != std::string_view::npos && text[after] == ',') return Kind::object;
  }
  return Kind::source;
}

Program build(std::string_view path, Kind kind, std::string_view text, std::optional<std::string_view> driver) {
  Program p;
  p.path = path;
  p.kind = kind;
  p.text = text;
  if (driver) p.driver = *driver;
  if (kind == Kind::object) {
    p.object = p.text;
    return p;
  }
  std::string_view assembly = p.text;
  if (kind == Kind::source) {
    if (std::string_view(p.text).substr(0, byteordermark.size()) == byteordermark) {
      p.bom = true;
      p.text.erase(0, byteordermark.size());
    }
    p.compiled = compiletext(p.text, driver);
    if (p.compiled.status != 0) {
      p.failed = Stage::compile;
      return p;
    }
    assembly = p.compiled.text;
  }
  p.assembled = assembletext(assembly);
  if (p.assembled.status != 0) {
    p.failed = Stage::assemble;
    return p;
  }
  p.object = p.assembled.object;
  return p;
}

std::string symbolname(const Program& p, int symbol) {
  const auto& names = p.compiled.symbols;
  return symbol > 0 && static_cast<std::size_t>(symbol) < names.size() ? names[static_cast<std::size_t>(symbol)].name
                                                                        : "";
}

const Definition* definitionof(const Program& p, int symbol) {
  const Definition* found = nullptr;
  for (const Definition& d : p.compiled.definitions) {
    if (d.symbol == symbol && d.body) found = &d;
  }
  return found;
}

Place textplace(const std::vector<PieceStart>& pieces, int piece, std::size_t column) {
  if (piece <= 0) return {};
  const auto k = static_cast<std::size_t>(piece);
  if (k < pieces.size()) return {pieces[k].line, pieces[k].offset + column};
  // The end of the input is a fetch of its own, after the last piece.
  const int lines = pieces.size() > 1 ? pieces.back().line : 0;
  return {lines + 1, column};
}

std::vector<Global> globalsof(const Program& p) {
  if (p.kind == Kind::source) return p.compiled.globals;
  std::vector<Global> list;
  if (p.kind != Kind::assembly) return list;
  const Assembled& a = p.assembled;
  const auto isdata = [&](std::int32_t v) {
    return (v >= a.datastart && v < a.dataend) || (v >= isa::dataStart && v < isa::stackStart);
  };
  std::vector<std::pair<std::int32_t, std::string>> named;
  for (const Label& n : a.names) {
    if (isdata(n.address)) named.emplace_back(n.address, n.name);
  }
  std::sort(named.begin(), named.end());
  for (std::size_t k = 0; k < named.size(); ++k) {
    const std::int32_t at = named[k].first;
    const std::int32_t end = k + 1 < named.size() ? named[k + 1].first : at < a.dataend ? a.dataend : at + 1;
    list.push_back(Global{named[k].second, at, std::max(1, end - at), end - at > 1});
  }
  return list;
}

std::string objectname(std::string_view asmpath) { return vornax::objectnamefor(asmpath); }

std::string listingname(std::string_view asmpath) { return vornax::listingnamefor(asmpath); }

std::string assemblyname(std::string_view srcpath) { return std::string(srcpath.substr(0, srcpath.size() - 3)) + ".s"; }

}  // namespace toolchain
