#include "diagnose/habits.hpp"

#include <array>
#include <cctype>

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
  return line.substr(k, word.size()) == word && (k + word.size() >= line.size() || !namechar(line[k + word.size()]));
}

bool forloop(std::string_view line, std::size_t) {
  const std::size_t after = skipblanks(line, 0) + 3;
  return firstname(line) == "for" && skipblanks(line, after) < line.size() && line[skipblanks(line, after)] == '(';
}

bool breakstatement(std::string_view line, std::size_t) {
  return firstname(line) == "break" || firstname(line) == "continue";
}

bool quoteinstring(std::string_view line, std::size_t) { return line.find("\\\"") != std::string_view::npos; }

bool characterliteral(std::string_view line, std::size_t) {
  for (std::size_t k = line.find('\''); k != std::string_view::npos; k = line.find('\'', k + 1)) {
    if (k + 2 < line.size() && line[k + 2] == '\'') return true;
    if (k + 3 < line.size() && line[k + 1] == '\\' && line[k + 3] == '\'') return true;
  }
  return false;
}

bool hexnumber(std::string_view line, std::size_t) {
  for (std::size_t k = 0; k + 2 < line.size(); ++k) {
    if (line[k] == '0' && (line[k + 1] == 'x' || line[k + 1] == 'X') && (k == 0 || !namechar(line[k - 1])) &&
        std::isxdigit(static_cast<unsigned char>(line[k + 2])) != 0) {
      return true;
    }
  }
  return false;
}

bool notequal(std::string_view line, std::size_t) { return line.find("<>") != std::string_view::npos; }

// else right where the statement of its if was to end.
bool elseonline(std::string_view line, std::size_t column) {
  const std::size_t k = skipblanks(line, column > 0 ? column - 1 : 0);
  return k < line.size() && wordat(line, k, "else") && firstname(line) != "else";
}

struct Habit {
  bool (*shows)(std::string_view line, std::size_t column);
  const char* hint;
};

// clang-format off
constexpr std::array<Habit, 7> habits = {{
    {forloop, "the language has no for loop: set the variable before a while loop and step it at the end of its "
              "body: i = 0, then while (i < 3) with i = i + 1 as the body's last line"},
    {breakstatement, "the language has no break or continue: let the loop's condition end it (set a variable it "
                     "tests), or return from the function"},
    {quoteinstring, "a string cannot hold \\\": the quote ends it; write \\034 for a double quote (and \\092 for a "
                    "backslash)"},
    {characterliteral, "the language has no character literals: write the character's code, 65 for 'A' "
                       "(print a character with syscall(2, 65))"},
    {hexnumber, "numbers are written in decimal: 16 for 0x10, 255 for 0xFF"},
    {notequal, "'not equal' is written !="},
    {elseonline, "else starts a line of its own, at the column of its if"},
}};
// clang-format on

}  // namespace

std::optional<std::string> habithint(std::string_view line, std::size_t column) {
  for (const Habit& h : habits) {
    if (h.shows(line, column)) return std::string(h.hint);
  }
  return std::nullopt;
}

}  // namespace toolchain
