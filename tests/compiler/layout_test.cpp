#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.hpp"
#include "layout.hpp"
#include "lexer.hpp"

namespace compiler {
namespace {

// The filtered stream as the parser sees it: the first token from startsource, then
// nexttoken up to the first tkEOF and two calls beyond it.
std::vector<int> filtered(const std::string& source, Result* result = nullptr) {
  std::vector<int> codes;
  const Result r = withsource(source, [&](std::FILE* file) {
    startsource(file);
    startlayout();
    codes.push_back(token);
    int after = 0;
    while (codes.size() < 500 && (token != tkEOF || after++ < 2)) {
      nexttoken();
      codes.push_back(token);
    }
  });
  if (result != nullptr) *result = r;
  return codes;
}

constexpr int I = tkIDEN;
constexpr int S = tkSEMI;
constexpr int L = tkLBRACE;
constexpr int R = tkRBRACE;
constexpr int E = tkEOF;

struct LayoutCase {
  const char* name;
  std::string source;
  std::vector<int> codes;
};

TEST(Layout, TokenSequences) {
  const LayoutCase cases[] = {
      {"empty source", "", {E, S, E, E}},
      {"lines at one column", "a\nb b\n", {I, S, I, I, S, E, E, E}},
      {"a deeper line opens a level without tkSEMI", "a\n  b\n  c\nd", {I, L, I, S, I, S, R, I, S, E, E, E}},
      {"back three levels at once", "a\n b\n  c\n   d\ne", {I, L, I, L, I, L, I, S, R, R, R, I, S, E, E, E}},
      {"three levels open at the end of input", "a\n b\n  c\n   d", {I, L, I, L, I, L, I, S, R, R, R, E, E, E}},
      {"a dedent between two levels, then that column again",
       "a\n    b\n  c\n  d",
       {I, L, I, S, R, I, L, I, S, R, E, E, E}},
      {"a line left of the first removes the bottom level", "  a\nb\nc", {I, S, R, I, L, I, S, E, E, E}},
      {"blank and comment lines change nothing", "a\n\n      // x\n\t\nb", {I, S, I, S, E, E, E}},
      {"a tab is one column", "a\n\tb\n c", {I, L, I, S, I, S, R, E, E, E}},
      {"explicit braces and semicolons pass through", "a {\n  b ; }", {I, L, L, I, S, R, S, R, E, E, E}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(filtered(c.source), c.codes) << c.name;
  }
}

// One line per level, the first at column 1 + indent, each a column deeper than the one
// before: `levels` entries on the indentation stack in all.
std::string staircase(int levels, int indent = 0) {
  std::string source;
  for (int i = indent; i < indent + levels; ++i) source += std::string(static_cast<std::size_t>(i), ' ') + "a\n";
  return source;
}

TEST(Layout, NinetyNineLevelsFitTheHundredthFails) {
  Result r;
  const std::vector<int> codes = filtered(staircase(99), &r);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), tkLBRACE), 98);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), tkRBRACE), 98);

  filtered(staircase(100), &r);
  EXPECT_EQ(r.out, errline(100, "a", "indentation too deep"));
  EXPECT_EQ(r.status, -1);

  // The limit counts entries, not columns: the first line's column is the first entry.
  filtered(staircase(99, 5), &r);
  EXPECT_EQ(r.status, 0);
  filtered(staircase(100, 5), &r);
  EXPECT_EQ(r.out, errline(100, "a", "indentation too deep"));
}

}  // namespace
}  // namespace compiler
