#include "diagnose/hints.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "build/language.hpp"
#include "text/fillin.hpp"
#include "text/lines.hpp"

namespace toolchain {

namespace {

bool namechar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::size_t skipblanks(std::string_view line, std::size_t k) {
  while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
  return k;
}

// The name the line starts with ("" for none).
std::string_view firstname(std::string_view line) {
  const std::size_t start = skipblanks(line, 0);
  std::size_t end = start;
  while (end < line.size() && namechar(line[end])) ++end;
  return line.substr(start, end - start);
}

// Whether the word stands at k as a whole word.
bool wordat(std::string_view line, std::size_t k, std::string_view word) {
  return line.substr(k, word.size()) == word && (k == 0 || !namechar(line[k - 1])) &&
         (k + word.size() >= line.size() || !namechar(line[k + word.size()]));
}

// The line without a comment and without the strings' contents (each string kept as "").
std::string code(std::string_view line) {
  std::string out;
  bool instring = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') instring = !instring;
    if (!instring && line[k] == '/' && k + 1 < line.size() && line[k + 1] == '/') break;
    if (!instring || line[k] == '"') out += line[k];
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
  return out;
}

using Shown = std::optional<std::string>;

Shown yes() { return std::string(); }

// A keyword where a name stands: assigned, indexed, or an operand or a parameter.
Shown keywordasname(const HintContext& c) {
  const std::string line = code(c.line);
  for (const std::string& kw : keywords()) {
    for (std::size_t k = line.find(kw); k != std::string::npos; k = line.find(kw, k + 1)) {
      if (!wordat(line, k, kw)) continue;
      const std::size_t after = skipblanks(line, k + kw.size());
      const char next = after < line.size() ? line[after] : '\0';
      const bool assigned = next == '=' && (after + 1 >= line.size() || line[after + 1] != '=');
      std::size_t b = k;
      while (b > 0 && (line[b - 1] == ' ' || line[b - 1] == '\t')) --b;
      const char prev = b > 0 ? line[b - 1] : '\0';
      const bool operand = std::string_view("=+-*/%<>!&|,(").find(prev) != std::string_view::npos && prev != '\0' &&
                           !(kw == "syscall" && next == '(');
      if (assigned || next == '[' || operand) return kw;
    }
  }
  return std::nullopt;
}

Shown forloop(const HintContext& c) {
  const std::size_t after = skipblanks(c.line, skipblanks(c.line, 0) + 3);
  if (firstname(c.line) == "for" && after < c.line.size() && c.line[after] == '(') return yes();
  return std::nullopt;
}

Shown breakstatement(const HintContext& c) {
  if (firstname(c.line) == "break" || firstname(c.line) == "continue") return yes();
  return std::nullopt;
}

Shown quoteinstring(const HintContext& c) {
  if (c.line.find("\\\"") != std::string_view::npos) return yes();
  return std::nullopt;
}

Shown characterliteral(const HintContext& c) {
  const std::string_view line = c.line;
  for (std::size_t k = line.find('\''); k != std::string_view::npos; k = line.find('\'', k + 1)) {
    if (k + 2 < line.size() && line[k + 2] == '\'') return yes();
    if (k + 3 < line.size() && line[k + 1] == '\\' && line[k + 3] == '\'') return yes();
  }
  return std::nullopt;
}

Shown hexnumber(const HintContext& c) {
  const std::string_view line = c.line;
  for (std::size_t k = 0; k + 2 < line.size(); ++k) {
    if (line[k] == '0' && (line[k + 1] == 'x' || line[k + 1] == 'X') && (k == 0 || !namechar(line[k - 1])) &&
        std::isxdigit(static_cast<unsigned char>(line[k + 2])) != 0) {
      return yes();
    }
  }
  return std::nullopt;
}

Shown notequal(const HintContext& c) {
  if (c.line.find("<>") != std::string_view::npos) return yes();
  return std::nullopt;
}

// else right where the statement of its if was to end.
Shown elseonline(const HintContext& c) {
  const std::size_t k = skipblanks(c.line, c.column > 0 ? c.column - 1 : 0);
  if (k < c.line.size() && wordat(c.line, k, "else") && firstname(c.line) != "else") return yes();
  return std::nullopt;
}

// Whether the code is if (...) or while (...), with or without else before it, or else alone:
// a header that a ';' after it gives an empty body.
bool header(std::string_view code) {
  std::size_t k = skipblanks(code, 0);
  if (wordat(code, k, "else")) {
    k = skipblanks(code, k + 4);
    if (k == code.size()) return true;
  }
  const std::size_t word = wordat(code, k, "if") ? 2 : wordat(code, k, "while") ? 5 : 0;
  if (word == 0) return false;
  k = skipblanks(code, k + word);
  if (k >= code.size() || code[k] != '(') return false;
  int depth = 0;
  for (; k < code.size(); ++k) {
    depth += code[k] == '(' ? 1 : code[k] == ')' ? -1 : 0;
    if (depth == 0) return skipblanks(code, k + 1) == code.size();
  }
  return false;
}

// Whether the code ends with ';' where the statement before it was complete.
bool straysemicolon(std::string line) {
  if (line.empty() || line.back() != ';') return false;
  line.pop_back();
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return skipblanks(line, 0) != line.size() && !header(line);
}

// A line that ends with such a ';', or an else after one: the ';' ended the if before it.
Shown semicolon(const HintContext& c) {
  if (straysemicolon(code(c.line)) || (firstname(c.line) == "else" && straysemicolon(code(c.previous)))) return yes();
  return std::nullopt;
}

Shown nearby(const HintContext& c) {
  if (c.near.empty()) return std::nullopt;
  return alternatives(c.near);
}

// clang-format off
constexpr std::array<Hint, 10> table = {{
    {"a keyword as a name", keywordasname,
     "'{word}' is a keyword of the language and cannot be a name: choose another name"},
    {"a for loop", forloop,
     "the language has no for loop: set the variable before a while loop and step it at the end of its body: "
     "i = 0, then while (i < 3) with i = i + 1 as the body's last line"},
    {"break or continue", breakstatement,
     "the language has no break or continue: let the loop's condition end it (set a variable it tests), or return "
     "from the function"},
    {"\\\" in a string", quoteinstring,
     "a string cannot hold \\\": the quote ends it; write \\034 for a double quote (and \\092 for a backslash)"},
    {"a character literal", characterliteral,
     "the language has no character literals: write the character's code, 65 for 'A' (print a character with "
     "syscall(2, 65))"},
    {"a hex number", hexnumber, "numbers are written in decimal: 16 for 0x10, 255 for 0xFF"},
    {"<> for not equal", notequal, "'not equal' is written !="},
    {"else on its if's line", elseonline, "else starts a line of its own, at the column of its if"},
    {"a ';' after a statement", semicolon,
     "statements end at the end of their line: remove the ';' (only while (...) ; takes one, as an empty body)"},
    {"a name near the one at fault", nearby, "did you mean {word}? Otherwise, {fallback}"},
}};
// clang-format on

// The edit distance of two names, a swap of two neighbours counting one.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::span<const Hint> hints() { return table; }

std::optional<std::string> hintfor(const HintContext& c) {
  for (const Hint& h : table) {
    if (const Shown word = h.shows(c)) {
      return fillin(h.text, [&](std::string_view key) -> std::optional<std::string> {
        if (key == "word") return std::string(*word);
        if (key == "fallback") return std::string(c.fallback);
        return std::nullopt;
      });
    }
  }
  return std::nullopt;
}

std::vector<std::string> nearnames(std::string_view name, const std::vector<std::string>& scope) {
  const std::size_t most = name.size() <= 4 ? 1 : 2;
  std::vector<std::pair<std::size_t, std::string>> found;  // distance, a difference of case counting 0
  for (const std::string& s : scope) {
    if (s == name || s.empty() ||
        std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.second == s; })) {
      continue;
    }
    if (lower(s) == lower(name)) {
      found.emplace_back(0, s);
    } else if (const std::size_t d = distance(name, s); d <= most) {
      found.emplace_back(d, s);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (std::size_t k = 0; k < found.size() && k < 3; ++k) out.push_back(found[k].second);
  return out;
}

std::string alternatives(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) out += k + 1 == names.size() ? " or " : ", ";
    out += "'" + names[k] + "'";
  }
  return out;
}

}  // namespace toolchain
