#include "escape.hpp"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "text/joined.hpp"

namespace grader {

using toolchain::joined;

namespace {

// The markup characters and the bytes XML cannot hold; false for every other byte.
bool xmlspecial(unsigned char c, std::string& out) {
  // True means the replacement is already in out; on false the caller must write the byte itself.
  switch (c) {
    case '&': out += "&amp;"; return true;
    case '<': out += "&lt;"; return true;
    case '>': out += "&gt;"; return true;
    case '"': out += "&quot;"; return true;
    case '\'': out += "&#39;"; return true;
    case '\r': out += "&#13;"; return true;  // a parser would turn a bare one into a line feed
    case '\t':
    case '\n': return false;
    default: break;
  }
  // Byte 0x1B becomes the four characters \x1B, since XML 1.0 bars such characters even as numeric
  // references.
  if (c < 0x20) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
    return true;
  }
  return false;
}

// The character of the UTF-8 sequence at text[k] and its length; length 0 when no valid
// sequence starts there.
std::pair<std::uint32_t, std::size_t> utf8at(std::string_view text, std::size_t k) {
  const auto c = static_cast<unsigned char>(text[k]);
  std::size_t n = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
  }
  if (n == 0 || k + n > text.size()) return {0, 0};
  std::uint32_t code = c & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[k + i]);
    if ((b & 0xC0u) != 0x80u) return {0, 0};
    code = (code << 6) | (b & 0x3Fu);
  }
  const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {0, 0};
  return {code, n};
}

}  // namespace

std::string xmlbytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (xmlspecial(c, out)) continue;
    if (c < 0x80) {
      out += ch;
    } else {
      char ref[12];
      // Byte 0xE9 becomes &#xE9; whatever bytes stand around it.
      std::snprintf(ref, sizeof ref, "&#x%02X;", c);
      out += ref;
    }
  }
  return out;
}

std::string xmltext(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c < 0x80) {
      if (!xmlspecial(c, out)) out += text[k];
      ++k;
      continue;
    }
    const auto [code, n] = utf8at(text, k);
    char esc[12];
    if (n == 0) {
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
      ++k;
    } else if (code == 0xFFFE || code == 0xFFFF) {
      std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(code));
      out += esc;
      k += n;
    } else {
      out += text.substr(k, n);
      k += n;
    }
  }
  return out;
}

std::string csvcell(std::string_view text) {
  std::string cell(text);
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) cell = joined("'", cell);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (const char ch : cell) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

}  // namespace grader
