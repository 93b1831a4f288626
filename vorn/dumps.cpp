#include "dumps.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "run/registers.hpp"
#include "text/joined.hpp"

namespace vorn {

namespace {

constexpr int registersPerRow = 4;
constexpr int wordsPerRow = 8;
constexpr std::int32_t elementsShown = 16;  // of an array, before "... more"

std::string number(std::int64_t n) { return std::to_string(n); }

// The digits a column needs for the widest of the numbers.
template <typename Numbers>
int widthof(const Numbers& numbers) {
  std::size_t wide = 1;
  for (const std::int32_t n : numbers) wide = std::max(wide, number(n).size());
  return static_cast<int>(wide);
}

// A word as a character: printable ASCII as itself, any other value a dot.
char character(std::int32_t word) { return word >= 32 && word <= 126 ? static_cast<char>(word) : '.'; }

// Both cores' registers r1 to r31 by name, with each core's pc and count.
void dumpregs(const toolchain::Session& s, std::FILE* err) {
  int wide = 1;
  for (int n = 0; n < isa::coreCount; ++n) wide = std::max(wide, widthof(s.cpu(n).reg));
  for (int n = 0; n < isa::coreCount; ++n) {
    const toolchain::CoreState c = s.cpu(n);
    std::fprintf(err, "registers of core %d: pc %d, %d instructions executed\n", n, c.pc, c.icount);
    for (int r = 1; r < isa::regCount; ++r) {
      const bool last = r % registersPerRow == 0 || r == isa::regCount - 1;
      std::fprintf(err, "  %-6s %*d%s", std::string(toolchain::regname(r)).c_str(), wide,
                   c.reg[static_cast<std::size_t>(r)], last ? "\n" : "");
    }
  }
}

// The words from..to, a row of eight: the address, the numbers, the characters (in one
// column when there are several rows).
void dumpmem(const toolchain::Session& s, std::pair<int, int> range, std::FILE* err) {
  const auto [from, to] = range;
  const auto words = s.memory().subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
  const int wide = widthof(words);
  const int addrwide = static_cast<int>(number(to).size());
  const std::size_t cells = std::min<std::size_t>(words.size(), wordsPerRow);
  std::fprintf(err, "memory %d to %d:\n", from, to);
  for (std::size_t row = 0; row < words.size(); row += wordsPerRow) {
    std::string chars;
    std::fprintf(err, "  %*d ", addrwide, from + static_cast<int>(row));
    for (std::size_t k = row; k < row + cells; ++k) {
      if (k < words.size()) {
        std::fprintf(err, " %*d", wide, words[k]);
        chars += character(words[k]);
      } else {
        std::fprintf(err, " %*s", wide, "");
      }
    }
    std::fprintf(err, "  %s\n", chars.c_str());
  }
}

// A compiled program's globals: each name, address and value; an array's first elements.
void dumpglobals(const toolchain::Program& p, const toolchain::Session& s, std::FILE* err) {
  if (p.kind != toolchain::Kind::source) {
    std::fprintf(err, "globals: none; only a compiled source has globals by name (--dump-mem shows memory)\n");
    return;
  }
  const std::vector<toolchain::Global>& globals = p.compiled.globals;
  if (globals.empty()) {
    std::fprintf(err, "globals: none\n");
    return;
  }
  std::size_t wide = 0;
  for (const toolchain::Global& g : globals) {
    wide = std::max(wide, g.name.size() + (g.array ? number(g.words).size() + 2 : 0));
  }
  std::fprintf(err, "globals:\n");
  for (const toolchain::Global& g : globals) {
    const std::string name = g.array ? toolchain::joined(g.name, "[", number(g.words), "]") : g.name;
    std::string values;
    const std::int32_t shown = g.array ? std::min(g.words, elementsShown) : 1;
    for (std::int32_t k = 0; k < shown; ++k) {
      if (k > 0) values += ' ';
      values += number(s.word(g.address + k));
    }
    if (shown < g.words) {
      values += toolchain::joined(" ... ", number(g.words - shown), " more (--dump-mem ", number(g.address), "-",
                                  number(g.address + g.words - 1), ")");
    }
    std::fprintf(err, "  %-*s  %5d  %s\n", static_cast<int>(wide), name.c_str(), g.address, values.c_str());
  }
}

}  // namespace

void printdumps(const Dumps& a, const toolchain::Program& p, const toolchain::Session& s, std::FILE* err) {
  if (a.regs) dumpregs(s, err);
  if (a.mem) dumpmem(s, *a.mem, err);
  if (a.globals) dumpglobals(p, s, err);
}

}  // namespace vorn
