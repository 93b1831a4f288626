#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.hpp"
#include "layout.hpp"
#include "lexer.hpp"
#include "parser.hpp"

namespace compiler {
namespace {

struct Tokens {
  std::vector<int> codes;          // every raw token, up to tkEOF or the first tkERROR
  std::vector<std::string> texts;  // tokbuf after each identifier, number and string
  Result result;
};

Tokens rawtokens(const std::string& source) {
  Tokens t;
  t.result = withsource(source, [&](std::FILE* file) {
    startsource(file);
    for (;;) {
      t.codes.push_back(token);
      if (token == tkIDEN || token == tkNUMBER || token == tkSTRING) t.texts.emplace_back(tokbuf.data());
      if (token == tkEOF || token == tkERROR || t.codes.size() > 200) return;
      lex();
    }
  });
  return t;
}

struct LexCase {
  const char* name;
  std::string source;
  std::vector<int> codes;
  std::vector<std::string> texts;
};

TEST(Lexer, TokenSequences) {
  const LexCase cases[] = {
      {"empty source", "", {tkEOF}, {}},
      {"blanks and comments only", "  \t\n// note\n\n   // more", {tkEOF}, {}},
      {"keywords need a non-name character after them",
       "if(ifx if_1 If sys syscall syscall1",
       {tkIF, tkLPAREN, tkIDEN, tkIDEN, tkIDEN, tkIDEN, tkSYSCALL, tkIDEN, tkEOF},
       {"ifx", "if_1", "If", "sys", "syscall1"}},
      {"every keyword",
       "if else while return print def syscall",
       {tkIF, tkELSE, tkWHILE, tkRETURN, tkPRINT, tkDEF, tkSYSCALL, tkEOF},
       {}},
      {"keyword prefixes and extensions are names",
       "i e wh elsewhere define printer _ret d",
       {tkIDEN, tkIDEN, tkIDEN, tkIDEN, tkIDEN, tkIDEN, tkIDEN, tkIDEN, tkEOF},
       {"i", "e", "wh", "elsewhere", "define", "printer", "_ret", "d"}},
      {"single-character tokens",
       "* / - + % ^ , ; ( ) [ ] { }",
       {tkSTAR, tkSLASH, tkMINUS, tkPLUS, tkPERCENT, tkCARET, tkCOMMA, tkSEMI, tkLPAREN, tkRPAREN, tkLBRACKET,
        tkRBRACKET, tkLBRACE, tkRBRACE, tkEOF},
       {}},
      {"pairs and their single forms",
       "! != & && | || = == < << <= > >= >>",
       {tkNOT, tkNE, tkAMP, tkANDAND, tkBAR, tkOROR, tkEQ, tkEQEQ, tkLT, tkSHL, tkLE, tkGT, tkGE, tkSHR, tkEOF},
       {}},
      {"pairs are taken greedily",
       "x<<=y === &&& |||",
       {tkIDEN, tkSHL, tkEQ, tkIDEN, tkEQEQ, tkEQ, tkANDAND, tkAMP, tkOROR, tkBAR, tkEOF},
       {"x", "y"}},
      {"a comment starts at //", "a//b\nc", {tkIDEN, tkIDEN, tkEOF}, {"a", "c"}},
      {"separated slashes divide", "a / /b", {tkIDEN, tkSLASH, tkSLASH, tkIDEN, tkEOF}, {"a", "b"}},
      {"a number runs into a name", "12ab -5", {tkNUMBER, tkIDEN, tkMINUS, tkNUMBER, tkEOF}, {"12", "ab", "5"}},
      {"a string keeps its blanks and backslashes",
       "\"a b\" \"A\\066D\\n\"",
       {tkSTRING, tkSTRING, tkEOF},
       {"a b", "A\\066D\\n"}},
      {"a string may hold //", "\"x // y\" z", {tkSTRING, tkIDEN, tkEOF}, {"x // y", "z"}},
      {"a character that starts no token", "a # b", {tkIDEN, tkERROR}, {"a"}},
      {"codes 128 to 254 are blanks",
       "a\x80\xfe"
       "b",
       {tkIDEN, tkIDEN, tkEOF},
       {"a", "b"}},
      {"a last line without a line feed", "x\ny", {tkIDEN, tkIDEN, tkEOF}, {"x", "y"}},
  };
  for (const LexCase& c : cases) {
    const Tokens t = rawtokens(c.source);
    EXPECT_EQ(t.result.out, "") << c.name;
    EXPECT_EQ(t.codes, c.codes) << c.name;
    EXPECT_EQ(t.texts, c.texts) << c.name;
  }
}

TEST(Lexer, OperatorsAndKeywordsLeaveTheLatestText) {
  std::string seen;
  withsource("x = 5 + if", [&](std::FILE* file) {
    startsource(file);
    for (int i = 0; i < 4; ++i) lex();
    seen = tokbuf.data();
  });
  EXPECT_EQ(seen, "5");
}

// Where each token stands: (code, tokcol, lineno) after it is read.
struct Place {
  int code;
  std::size_t col;
  int line;
  bool operator==(const Place&) const = default;
};

std::vector<Place> places(const std::string& source) {
  std::vector<Place> p;
  withsource(source, [&](std::FILE* file) {
    startsource(file);
    for (;;) {
      p.push_back({token, tokcol, lineno});
      if (token == tkEOF || p.size() > 1000) return;
      lex();
    }
  });
  return p;
}

TEST(Lexer, ColumnsAndLineNumbers) {
  // A tab counts one column; backing up over a keyword or a single operator keeps the
  // columns true; the fetch that meets the end of the file counts as a line.
  EXPECT_EQ(places("  ab\tcd\n\nwhilst =x\n"),
            (std::vector<Place>{
                {tkIDEN, 3, 1}, {tkIDEN, 6, 1}, {tkIDEN, 1, 3}, {tkEQ, 8, 3}, {tkIDEN, 9, 3}, {tkEOF, 1, 4}}));
  EXPECT_EQ(places("x"), (std::vector<Place>{{tkIDEN, 1, 1}, {tkEOF, 1, 2}}));
  EXPECT_EQ(places("// only a comment\n"), (std::vector<Place>{{tkEOF, 1, 2}}));
}

TEST(Lexer, LongLinesAreReadInPiecesOf997) {
  // 1200 characters: a piece of 997, then one of 203 and the line feed.
  std::string line;
  while (line.size() < 1200) line += "x ";
  std::vector<Place> p = places(line + "\n");
  ASSERT_EQ(p.size(), 601u);
  EXPECT_EQ(p[498], (Place{tkIDEN, 997, 1}));
  EXPECT_EQ(p[499], (Place{tkIDEN, 2, 2}));  // the piece began with the blank at 998
  EXPECT_EQ(p.back(), (Place{tkEOF, 1, 3}));

  // A name across the cut is two names, the second at column 1 of the next piece.
  const Tokens t = rawtokens(std::string(995, ' ') + "abcd");
  EXPECT_EQ(t.texts, (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(places(std::string(995, ' ') + "abcd")[1], (Place{tkIDEN, 1, 2}));
}

// The tokens, their places and texts as read from a file.
std::vector<std::string> readings(std::FILE* file) {
  std::vector<std::string> seen;
  const Result r = run([&] {
    startsource(file);
    for (;;) {
      seen.push_back(std::to_string(token) + "@" + std::to_string(tokcol) + ":" + std::to_string(lineno) + " " +
                     (token == tkIDEN || token == tkNUMBER ? tokbuf.data() : ""));
      if (token == tkEOF || token == tkERROR || seen.size() > 5000) return;
      lex();
    }
  });
  seen.push_back(r.out);
  return seen;
}

TEST(Lexer, ARegularFileAndAStreamAreReadAlike) {
  // One reader serves files, pipes and terminals: the pieces must be the same whatever the
  // file, across the ends of stdio's buffer (4096 characters for a file) too.
  const std::string lines = "ab = cd + 12\n";
  std::string many;
  while (many.size() < 9000) many += lines;
  const std::string sources[] = {
      many,
      std::string(4090, ' ') + "abcdefgh ij\nkl",  // a name across the end of the buffer
      std::string(4095, ' ') + "\nx",              // a line feed at the end of the buffer
      [] {
        std::string longline;
        while (longline.size() < 5000) longline += "y ";
        return longline;
      }() +
          "z\n" + many,                      // a line longer than the buffer
      std::string(4100, ' ') + "a\tb c\nd",  // a tab past the first buffer
      "x\r\ny\rz w",                         // carriage returns, no final line feed
      std::string(996, ' ') + "q\nr",        // a piece of exactly 997 characters
  };
  for (const std::string& source : sources) {
    std::FILE* regular = textfile(source);
    std::FILE* stream = fmemopen(const_cast<char*>(source.data()), source.size(), "r");
    ASSERT_NE(stream, nullptr);
    const std::vector<std::string> fromfile = readings(regular);
    EXPECT_GT(fromfile.size(), 2u);
    EXPECT_EQ(fromfile, readings(stream)) << source.substr(0, 20);
    std::fclose(regular);
    std::fclose(stream);
  }
}

// A NUL or the byte 255 would end the reading of the source early and drop what follows:
// the piece that holds one ends the run, whether the byte stands in code, a comment or a
// string, with the line the reader counts once the piece is read. What was found before
// that read is reported first; what would be found after it, no more.
TEST(Lexer, ANulOrByte255EndsTheRunAtItsPiece) {
  struct Case {
    std::string name;
    std::string source;
    std::string out;
  };
  const std::string nul(1, '\0');
  std::vector<Case> cases;
  for (const std::string& bad : {nul, std::string("\xff")}) {
    const std::string which = bad == nul ? "NUL" : "255";
    cases.push_back({"at the start, " + which, bad + "main()\n  print(1)\n", "line 1 near '' : illegal character\n"});
    cases.push_back(
        {"in code, " + which, "main()\n  x = 1" + bad + "\n  print(x)\n", "line 2 near '' : illegal character\n"});
    cases.push_back(
        {"in a comment, " + which, "main()\n  x = 1 // a" + bad + "b\n", "line 2 near '' : illegal character\n"});
    cases.push_back(
        {"in a string, " + which, "main()\n  print(\"a" + bad + "b\")\n", "line 2 near '' : illegal character\n"});
    cases.push_back({"at the end, " + which, "main()\n  print(1)\n" + bad, "line 3 near '' : illegal character\n"});
    cases.push_back({"in the 998th character, " + which, "main()\n  x = 1" + std::string(990, ' ') + bad + "\n",
                     "line 3 near '' : illegal character\n"});
    // A missing ")" is found at the line end, once the next piece is read: it gives way.
    cases.push_back({"after a line-end error, " + which, "main()\n  print(1\n" + bad + "x\n",
                     "line 3 near '' : illegal character\n"});
  }
  // An error found before the piece is read comes first.
  cases.push_back(
      {"after an error on an earlier line", "main()\n  x = = 1\n" + nul + "\n", "line 2 near 'x' : syntax\n"});
  for (const Case& c : cases) {
    const Result r = compiletext(c.source);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.status, errorStatus) << c.name;
  }
  // Zero bytes without end, as from /dev/zero: the first piece ends the run.
  std::FILE* zeros = std::fopen("/dev/zero", "r");
  ASSERT_NE(zeros, nullptr);
  const Result r = run([&] { compilesource(zeros); });
  std::fclose(zeros);
  EXPECT_EQ(r.out, "line 1 near '' : illegal character\n");
}

// The line counter wraps through unsigned arithmetic after 2^32 lines, as vornax's does,
// and is printed as the signed number it then holds: no overflow.
TEST(Lexer, TheLineCounterWraps) {
  const Result r = withsource("main()\n  x = 1\n  y = = 2\n", [](std::FILE* file) {
    startsource(file);
    lineno = INT_MAX;  // line 1 was read as the last line before the wrap
    startlayout();
    program();
  });
  EXPECT_EQ(r.out, "line -2147483647 near 'y' : syntax\n");
}

struct FailCase {
  const char* name;
  std::string source;
  std::string out;
};

TEST(Lexer, TokenTextLimitsAndTheirMessages) {
  const std::string name31(31, 'n');
  const std::string text255(255, 's');
  const FailCase accepted[] = {
      {"a string of 255 characters", "\"" + text255 + "\"", ""},
      {"a name of 31 characters", name31, ""},
      {"a number of 255 digits", std::string(255, '7'), ""},
  };
  for (const FailCase& c : accepted) {
    const Tokens t = rawtokens(c.source);
    EXPECT_EQ(t.result.status, 0) << c.name;
    EXPECT_EQ(t.texts.at(0), c.source[0] == '"' ? text255 : c.source) << c.name;
  }
  const FailCase refused[] = {
      {"the empty string", "x = \"\"", "lex error token length = 0\n"},
      {"a string open at the line end", "\"abc\n\"", "lex error token length = 0\n"},
      {"a string open at the end of input", "\"abc", "lex error token length = 0\n"},
      {"a string of 256 characters", "\"" + std::string(256, 's') + "\"", "error token too long > 256 char\n"},
      {"an unclosed long string", "\"" + std::string(300, 's'), "lex error token length = 0\n"},
      {"a number of 256 digits", std::string(256, '7'), "error token too long > 256 char\n"},
      {"a name of 256 characters", std::string(256, 'n'), "error token too long > 256 char\n"},
      {"a name of 32 characters", "x\n" + name31 + "m", errline(2, name31 + "m", "name too long")},
  };
  for (const FailCase& c : refused) {
    const Tokens t = rawtokens(c.source);
    EXPECT_EQ(t.result.out, c.out) << c.name;
    EXPECT_EQ(t.result.status, -1) << c.name;
  }
}

TEST(Lexer, EscapesDecode) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  const Case cases[] = {
      {"A\\066D", "ABD"},     {"a\\tb\\n", "a\tb\n"}, {"x\\ 65y", "xAy"},  // leading blanks are read over
      {"\\+66\\-1", "B\xff"},                                              // a sign, and the low 8 bits
      {"\\321", "A"},         {"\\6", "\x06"},                             // fewer than three characters at the end
      {"ab\\", "ab"},                                                      // nothing left: 0 ends the text
      {"\\6x1y", "\x06y"},                     // reading stops at the first other character; all three are used
      {"a\\000b", "a"},       {"\\q12z", ""},  // no number: 0, which ends the text
  };
  for (const Case& c : cases) EXPECT_EQ(unescape(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace compiler
