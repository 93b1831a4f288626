/*
 * Checks the compiler's cell store, the trees built in it, their printed form and the string pool
 * behind string atoms. Each test does its work in a function handed to run(), whose Result gives
 * the output and status where a failure is expected. Cell indices and pool offsets are compared as
 * exact numbers, so the order and count of allocations inside a body matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "cells.hpp"
#include "harness.hpp"
#include "lexer.hpp"
#include "symtab.hpp"

namespace compiler {
namespace {

TEST(Cells, IndicesStartAtTenAndStepByTwo) {
  int first = 0;
  int second = 0;
  run([&] {
    // An atom takes a cell of its own, which is why the pair made next gets 12.
    first = mkatom(atNUM, 5);
    second = cons(first, nil);
  });
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 12);
}

TEST(Cells, NilAndSmallNumbersReadAsZero) {
  run([] {
    // The trees (- 3) and (return nil): one operand, and an operand that is nil.
    const int minus = cons(mkatom(atOP, tkMINUS), list1(mkatom(atNUM, 3)));
    const int ret = cons(mkatom(atOP, tkRETURN), list1(nil));
    // Every number tried here is below 10, the first real cell index.
    for (int i = 0; i <= 8; ++i) {
      EXPECT_EQ(head(i), 0) << i;
      EXPECT_EQ(tail(i), 0) << i;
      EXPECT_TRUE(isatom(i)) << i;
    }
    EXPECT_EQ(second(nil), 0);
    EXPECT_EQ(third(nil), 0);
    EXPECT_TRUE(isatomof(second(minus), atNUM, 3));
    EXPECT_EQ(third(minus), 0);  // a one-operand node has no second operand
    EXPECT_EQ(second(ret), 0);   // a return without a value
    EXPECT_FALSE(isatom(minus));
    // Both kind and value must match: the next two lines change one of them each.
    EXPECT_TRUE(isatomof(head(minus), atOP, tkMINUS));
    EXPECT_FALSE(isatomof(head(minus), atOP, tkPLUS));
    EXPECT_FALSE(isatomof(head(minus), atNUM, tkMINUS));
  });
}

TEST(Cells, TheStoreHolds49993CellsThenFails) {
  int last = 0;
  const Result r = run([&] {
    // The failure message quotes the current line and token, so both are set to known values.
    lineno = 12;
    tokbuf = {'x', '\0'};
    for (int i = 0; i < 49993; ++i) last = newcell(1, 2);
    // Cell 49993 has index 10 + 2 * 49992 = 99994; the next request is the one that fails.
    EXPECT_EQ(last, 99994);
    EXPECT_EQ(head(last), 1);
    EXPECT_EQ(tail(last), 2);
    newcell(3, 4);
  });
  EXPECT_EQ(r.out, "line 12 near 'x' : out of memory cell\n");
  EXPECT_EQ(r.status, -1);
}

// (code e...) from the elements.
int node(int code, std::initializer_list<int> elements) {
  int list = nil;
  // cons() adds at the front, so the elements are taken from last to first: for {a, b} the list is
  // (b), then (a b). The operator goes on last.
  for (auto it = elements.end(); it != elements.begin();) list = cons(*--it, list);
  return cons(mkatom(atOP, code), list);
}

TEST(Cells, PrintedForms) {
  run([] {
    // Name atoms hold what these declarations return, so the symbols must exist before the trees.
    const int a = declarray("a", 10);
    const int y = declscalar("y");
    const int fn = declfunc("f", 2);
    struct Case {
      int tree;
      const char* printed;
    };
    const Case cases[] = {
        {nil, ""},
        {mkatom(atNUM, -7), "-7 "},
        {mkatom(atLOCAL, 3), "#3 "},
        {mkatom(atGNAME, y), "y "},
        {mkatom(atSTRING, addstring("a\\tb")), "\"a\\tb\" "},
        {mkatom(atOP, tkSYSCALL), "sys "},
        {mkatom(atOP, tkNEG), "- "},
        {mkatom(5, 1), " "},       // kind 5 is never built: only the blank
        {cons(nil, nil), "NIL "},  // a pair whose element is nil reads as the nil atom
        // (= #1 (+ y 1 )), with no blank after a closing parenthesis
        {node(tkEQ, {mkatom(atLOCAL, 1), node(tkPLUS, {mkatom(atGNAME, y), mkatom(atNUM, 1)})}), "(= #1 (+ y 1 ))"},
        {node(tkPLUS, {node(tkVEC, {mkatom(atGNAME, a), mkatom(atLOCAL, 2)}), mkatom(atNUM, 1)}), "(+ (vec a #2 )1 )"},
        {node(tkCALL, {mkatom(atGNAME, fn), mkatom(atGNAME, y), mkatom(atNUM, 2)}), "(call f y 2 )"},
        {node(tkRETURN, {nil}), "(return )"},
        {node(tkDO, {nil, node(tkRETURN, {nil})}), "(do (return ))"},
    };
    // An atom is followed by a blank and a closing parenthesis is not, hence ")1 )" in the vec
    // case. A nil operand prints nothing.
    for (const Case& c : cases) EXPECT_EQ(printed(c.tree), c.printed);
  });
}

TEST(Cells, ThePrintingStopsAtTheWidth) {
  run([] {
    const int y = declscalar("y");
    const int tree =
        node(tkEQ, {mkatom(atGNAME, y), node(tkPLUS, {mkatom(atLOCAL, 12), mkatom(atSTRING, addstring("ab"))})});
    const std::string whole = "(= y (+ #12 \"ab\" ))";
    // Cut inside every kind of piece, after what the line already holds.
    for (std::size_t width = 0; width <= whole.size() + 2; ++width) {
      // Two places go to the "; " put first, leaving exactly width for the tree: width 10 ends in
      // the middle of #12. Widths past the full length must change nothing.
      startline(2 + width);
      put("; ");
      printtree(tree);
      EXPECT_EQ(std::string(linebuf.text.data(), linebuf.length), "; " + whole.substr(0, width)) << width;
    }
  });
}

TEST(Cells, TheStringPoolGrows) {
  run([] {
    // All texts are added before one is read back, so the early ones are checked after the pool
    // has grown to 100 * 201 characters.
    std::vector<int> offsets;
    for (int i = 0; i < 100; ++i) offsets.push_back(addstring(std::string(200, static_cast<char>('a' + i % 26))));
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(poolstring(offsets[static_cast<std::size_t>(i)]), std::string(200, static_cast<char>('a' + i % 26)));
    }
    EXPECT_EQ(offsets[1], 201);  // each text is followed by its NUL
  });
}

}  // namespace
}  // namespace compiler
