#include "positions.hpp"

namespace lsp {

namespace {

// The length of the UTF-8 sequence that starts at line[k], or 1 for a byte that starts none.
std::size_t sequence(std::string_view line, std::size_t k) {
  const auto b = static_cast<unsigned char>(line[k]);
  const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (k + n > line.size()) return 1;
  for (std::size_t j = 1; j < n; ++j) {
    if ((static_cast<unsigned char>(line[k + j]) >> 6) != 2) return 1;
  }
  return n;
}

// The UTF-16 units of the character whose UTF-8 sequence has n bytes.
std::size_t utf16units(std::size_t n) { return n == 4 ? 2 : 1; }

// A protocol field that is a number; 0 when it is none or negative.
std::size_t unsignedfield(const json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return 0;
  const auto v = j[key].get<long long>();
  return v < 0 ? 0 : static_cast<std::size_t>(v);
}

}  // namespace

std::string encodingname(Encoding e) { return e == Encoding::utf8 ? "utf-8" : "utf-16"; }

std::size_t units(std::string_view line, std::size_t bytes, Encoding e) {
  bytes = std::min(bytes, line.size());
  if (e == Encoding::utf8) return bytes;
  std::size_t count = 0;
  for (std::size_t k = 0; k < bytes;) {
    const std::size_t n = sequence(line, k);
    count += utf16units(n);
    k += n;
  }
  return count;
}

std::size_t bytesof(std::string_view line, std::size_t count, Encoding e) {
  if (e == Encoding::utf8) return std::min(count, line.size());
  std::size_t k = 0;
  for (std::size_t seen = 0; k < line.size();) {
    const std::size_t n = sequence(line, k);
    if (seen + utf16units(n) > count) break;
    seen += utf16units(n);
    k += n;
  }
  return k;
}

LineTable::LineTable(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') starts_.push_back(k + 1);
  }
}

std::size_t LineTable::start(std::size_t n, std::size_t size) const { return n < starts_.size() ? starts_[n] : size; }

std::string_view LineTable::line(std::string_view text, std::size_t n) const {
  if (n >= starts_.size()) return {};
  const std::size_t from = starts_[n];
  std::size_t to = n + 1 < starts_.size() ? starts_[n + 1] - 1 : text.size();
  if (to > from && text[to - 1] == '\r') --to;
  return text.substr(from, to - from);
}

json position(std::string_view text, const LineTable& lines, int line, std::size_t byte, Encoding e) {
  const std::size_t n = line > 0 ? static_cast<std::size_t>(line - 1) : 0;
  return json{{"line", n}, {"character", units(lines.line(text, n), byte, e)}};
}

json range(std::string_view text, const LineTable& lines, int line, std::size_t byte, std::size_t length, Encoding e) {
  return json{{"start", position(text, lines, line, byte, e)}, {"end", position(text, lines, line, byte + length, e)}};
}

json range(std::string_view text, const LineTable& lines, toolchain::Place at, std::size_t length, Encoding e) {
  return range(text, lines, at.line, at.column > 0 ? at.column - 1 : 0, length, e);
}

BytePos bytepos(std::string_view text, const LineTable& lines, const json& position, Encoding e) {
  const std::size_t n = unsignedfield(position, "line");
  const std::size_t character = unsignedfield(position, "character");
  return BytePos{static_cast<int>(std::min<std::size_t>(n, 1u << 30)) + 1, bytesof(lines.line(text, n), character, e)};
}

std::size_t offsetat(std::string_view text, const LineTable& lines, const json& position, Encoding e) {
  const std::size_t n = unsignedfield(position, "line");
  if (n >= lines.lines()) return text.size();
  return lines.start(n, text.size()) + bytesof(lines.line(text, n), unsignedfield(position, "character"), e);
}

}  // namespace lsp
