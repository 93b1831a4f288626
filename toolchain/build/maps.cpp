#include "build/maps.hpp"

namespace toolchain {

int asmline(const Program& p, std::int32_t addr) {
  const Assembled& a = p.assembled;
  const std::int64_t k = static_cast<std::int64_t>(addr) - a.codestart;
  if (p.kind == Kind::object || k < 0 || k >= static_cast<std::int64_t>(a.lines.size())) return 0;
  return a.lines[static_cast<std::size_t>(k)];
}

LineOrigin sourceof(const Program& p, std::int32_t addr) {
  const int line = asmline(p, addr);
  if (p.kind != Kind::source || line <= 0 || static_cast<std::size_t>(line) > p.compiled.origins.size()) return {};
  return p.compiled.origins[static_cast<std::size_t>(line) - 1];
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

std::string functionat(const Program& p, std::int32_t addr) {
  if (p.kind == Kind::source) return symbolname(p, sourceof(p, addr).function);
  if (p.kind == Kind::object) return "";
  const Label* best = nullptr;
  for (const Label& l : p.assembled.labels) {
    if (l.address <= addr && (best == nullptr || l.address >= best->address)) best = &l;
  }
  return best != nullptr ? best->name : "";
}

Place textplace(const std::vector<PieceStart>& pieces, int piece, std::size_t column) {
  if (piece <= 0) return {};
  const auto k = static_cast<std::size_t>(piece);
  if (k < pieces.size()) return {pieces[k].line, pieces[k].offset + column};
  // The end of the input is a fetch of its own, after the last piece.
  const int lines = pieces.size() > 1 ? pieces.back().line : 0;
  return {lines + 1, column};
}

std::string textline(std::string_view text, int line) {
  std::size_t start = 0;
  for (int k = 1; k < line; ++k) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) return "";
    start = feed + 1;
  }
  if (line < 1 || start > text.size()) return "";
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return std::string(text.substr(start, end - start));
}

std::string_view lastline(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t feed = text.rfind('\n');
  return feed == std::string_view::npos ? text : text.substr(feed + 1);
}

std::string_view firstline(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string upper(std::string_view text) {
  std::string u(text);
  for (char& c : u) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return u;
}

std::string lower(std::string_view text) {
  std::string l(text);
  for (char& c : l) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return l;
}

std::size_t tokencolumn(std::string_view line, std::string_view token) {
  if (token.empty()) return 0;
  const std::size_t k = lower(line).find(lower(token));
  return k == std::string::npos ? 0 : k + 1;
}

}  // namespace toolchain
