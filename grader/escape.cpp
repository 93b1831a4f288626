/*
 * Each function builds a new string from its input byte by byte, replacing what one output format
 * cannot take as it stands. The two XML functions share xmlspecial and differ over bytes from 0x80
 * up: xmlbytes writes each as a numeric reference, while xmltext passes them on so that UTF-8
 * sequences stay whole.
 */
#include "escape.hpp"

#include <cstdio>

namespace grader {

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
  for (const char ch : text) {
    if (!xmlspecial(static_cast<unsigned char>(ch), out)) out += ch;
  }
  return out;
}

std::string terminalbytes(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string csvfield(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char ch : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

}  // namespace grader
