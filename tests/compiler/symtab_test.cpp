/*
 * Checks the compiler's symbol table in two ways: by calling its functions directly inside run,
 * and by compiling short sources with compiletext and then reading the tables and trees the
 * compilation leaves behind. Both ways start from an empty table, so the expected indexes and
 * addresses can be written as plain numbers, and both return the printed text and an end status in
 * a Result. Globals take indexes from 1 and locals from 501; 0 means that a name was not found. A
 * failure is recognised by its exact message, which errline builds from a line, the text near it
 * and the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"
#include "symtab.hpp"

namespace compiler {
namespace {

// Addresses start at 5000 and each declaration moves dataaddr on by its size: x takes 5000, buf
// 5001 to 5010, none nothing and y 5011, which leaves 5012. A constant keeps its value where the
// others keep an address, so N takes no data.
TEST(Symtab, GlobalsTakeDataAddressesInDeclarationOrder) {
  run([] {
    EXPECT_EQ(declscalar("x"), 1);
    EXPECT_EQ(declarray("buf", 10), 2);
    EXPECT_EQ(declarray("none", 0), 3);
    EXPECT_EQ(declscalar("y"), 4);
    EXPECT_EQ(declconst("N", 10), 5);
    EXPECT_EQ(symref(1), 5000);
    EXPECT_EQ(symref(2), 5001);
    EXPECT_EQ(symarity(2), 10);
    EXPECT_EQ(symref(3), 5011);  // an array of size 0 takes no words
    EXPECT_EQ(symref(4), 5011);
    EXPECT_EQ(symtype(5), symCONST);
    EXPECT_EQ(symref(5), 10);
    EXPECT_EQ(dataaddr, 5012);
  });
}

TEST(Symtab, FindglobalFindsEveryOneOf499Names) {
  const Result r = run([] {
    for (int i = 1; i <= 499; ++i) EXPECT_EQ(declscalar(numbered("g", i)), i);
    for (int i = 1; i <= 499; ++i) EXPECT_EQ(findglobal(numbered("g", i)), i);
    EXPECT_EQ(findglobal("g0"), 0);
    EXPECT_EQ(findglobal("g500"), 0);
    EXPECT_EQ(findglobal("G1"), 0);  // case matters
    declscalar("g500");
  });
  EXPECT_EQ(r.out, errline(0, "", "global symbol table full"));
}

TEST(Symtab, LocalsCountToNinetyNineAndStartAgainAfterEnddef) {
  const Result r = run([] {
    for (int i = 1; i <= 99; ++i) EXPECT_EQ(lookup(numbered("v", i)), 500 + i);
    EXPECT_EQ(symref(599), 99);
    EXPECT_EQ(lookup("v7"), 507);  // found again, not added
    const int f = declfunc("f", 0);
    // Stores 42 as the symref of f, records the 99 locals in symlv and empties the local part of
    // the table for the next function.
    enddef(f, 42);
    EXPECT_EQ(symref(f), 42);
    EXPECT_EQ(symlv(f), 99);
    EXPECT_EQ(lookup("w"), 501);
    EXPECT_EQ(lookup("v1"), 502);  // the locals of f are gone: v1 is new
    // w and v1 hold the first two places, so w3 to w99 fill the other 97 and w100 is one name too
    // many.
    for (int i = 3; i <= 99; ++i) lookup(numbered("w", i));
    lookup("w100");
  });
  EXPECT_EQ(r.out, errline(0, "", "local symbol table full"));
}

TEST(Symtab, DeclfuncKeepsTheFirstRecord) {
  run([] {
    const int f = declfunc("f", 2);
    EXPECT_EQ(declfunc("f", 5), f);
    EXPECT_EQ(symarity(f), 2);
    EXPECT_EQ(symtype(f), symFUNC);
  });
}

// Data may fill words 5000 to 9999. With 4999 words for a, b gets the last one, 9999; with 5000
// words for a, an empty array still fits but b would need word 10000.
TEST(Symtab, GlobalDataEndsAtTheArgumentStack) {
  const Result fits = run([] {
    declarray("a", 4999);
    declscalar("b");
    EXPECT_EQ(dataaddr, 10000);
  });
  EXPECT_EQ(fits.status, 0);
  const Result past = run([] {
    declarray("a", 5000);
    declarray("none", 0);
    declscalar("b");
  });
  EXPECT_EQ(past.out, errline(0, "", "out of data memory"));
  // 5000 plus this size exceeds a 32-bit int, so the size must be refused without the sum wrapping
  // round to a value that seems to fit.
  const Result huge = run([] { declarray("big", 2147483647); });
  EXPECT_EQ(huge.out, errline(0, "", "out of data memory"));
}

// One source and the tree expected for one of its functions. In a tree, #n is the n-th local,
// formals included, while a global appears by its name.
struct ScopeCase {
  const char* name;
  std::string source;
  const char* function;
  std::string tree;
};

TEST(Symtab, ScopeRules) {
  const ScopeCase cases[] = {
      {"a formal hides a global of its name", "x\nf(x)\n  y = x\n", "f", "(fun f (= #2 #1 ))"},
      {"any other known global name means the global", "x\nf(a)\n  x = a\n", "f", "(fun f (= x #1 ))"},
      {"a formal named like its function hides it", "f(f)\n  return f\n", "f", "(fun f (return #1 ))"},
      {"a function can call itself", "f(n)\n  return f(n - 1)\n", "f", "(fun f (return (call f (- #1 1 ))))"},
      {"formals first, then locals by first mention", "f(a, b)\n  c = b + d\n  d = a\n", "f",
       "(fun f (do (= #3 (+ #2 #4 ))(= #4 #1 )))"},
      {"each definition numbers its own locals", "f(a)\n  i = a\ng()\n  i = 1\n", "g", "(fun g (= #1 1 ))"},
  };
  for (const ScopeCase& c : cases) {
    const Result r = compiletext(c.source);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.out;
    EXPECT_EQ(treeof(c.function), c.tree) << c.name;
  }
}

TEST(Symtab, ALaterDefinitionReplacesBodyAndLocalsButKeepsArity) {
  const Result r = compiletext("f(a, b)\nmain()\n  f(1, 2)\nf(a, b, c)\n  return c\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const int f = findglobal("f");
  EXPECT_EQ(f, 1);
  EXPECT_EQ(symtype(f), symFUNC);
  EXPECT_EQ(symarity(f), 2);
  // The second definition has three formals, so three locals are counted although the arity stays
  // at the 2 of the first.
  EXPECT_EQ(symlv(f), 3);
  EXPECT_EQ(treeof("f"), "(fun f (return #3 ))");
}

TEST(Symtab, MacrosAreFunctionsWhileTheirBodyIsParsed) {
  const Result r = compiletext("f()\ndef f(a) return a\ndef sq(x) return x * x\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(symtype(findglobal("f")), symMACRO);  // a macro may take a function's name
  const int sq = findglobal("sq");
  EXPECT_EQ(symtype(sq), symMACRO);
  EXPECT_EQ(symarity(sq), 1);
  EXPECT_EQ(symlv(sq), 1);
  EXPECT_EQ(treeof("sq"), "(mac sq (return (* #1 #1 )))");
}

struct MessageCase {
  const char* name;
  std::string source;
  std::string out;
};

TEST(Symtab, Messages) {
  const MessageCase cases[] = {
      {"a scalar twice", "x\nx\n", errline(3, "x", "redefine global name")},
      {"a function named like a scalar", "x\nx()\n", errline(2, "x", "identifier type mismatch")},
      {"a scalar named like a function", "x()\nx\n", errline(3, "x", "redefine global name")},
      {"an array named like a function", "f()\nf[2]\n", errline(2, "2", "redefine global name")},
      {"a constant twice", "def N 1\ndef N 2\n", errline(2, "2", "redefine global name")},
      {"a function named like a constant", "def N 1\nN()\n", errline(2, "N", "identifier type mismatch")},
      {"a function named like a macro", "def m(a) return a\nm()\n", errline(2, "m", "identifier type mismatch")},
      {"a repeated formal", "f(a, b, a)\n", errline(1, "a", "duplicate formal parameters")},
      {"data past the argument stack", "a[4999]\nb\nc\n", errline(4, "c", "out of data memory")},
  };
  for (const MessageCase& c : cases) {
    const Result r = compiletext(c.source);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.status, -1) << c.name;
  }
}

std::string globals(int count) {
  std::string source;
  for (int i = 1; i <= count; ++i) source += numbered("g", i) + "\n";
  return source;
}

std::string localsin(const std::string& function, int count) {
  std::string source = function + "()\n";
  for (int i = 1; i <= count; ++i) source += "  " + numbered("v", i) + " = 0\n";
  return source;
}

TEST(Symtab, LimitsInASource) {
  const Result full = compiletext(globals(499));
  EXPECT_EQ(full.status, 0);
  EXPECT_NE(full.out.find(" g499 5498\n.code 100\n"), std::string::npos);
  EXPECT_EQ(compiletext(globals(500)).out, errline(501, "g500", "global symbol table full"));

  // The table takes 99 locals; the code generator then refuses a frame that large.
  const Result locals = compiletext(localsin("f", 99) + localsin("g", 99));
  EXPECT_EQ(locals.out.substr(locals.out.size() - 18), ": too many locals\n");
  // Both counts are 99, so g started again from an empty set of locals instead of adding to those
  // of f.
  EXPECT_EQ(symlv(findglobal("f")), 99);
  EXPECT_EQ(symlv(findglobal("g")), 99);
  EXPECT_EQ(compiletext(localsin("f", 100)).out, errline(101, "v100", "local symbol table full"));
}

}  // namespace
}  // namespace compiler
