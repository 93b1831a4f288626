// The index of a program's code: from code addresses to assembly lines, statements and
// functions of the source, and each listing line's assembly line, read from what the stages
// kept, never from the text of the comments or the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "build/codeindex.hpp"
#include "build/language.hpp"
#include "build/program.hpp"
#include "text/lines.hpp"

namespace {

namespace fs = std::filesystem;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

toolchain::Program built(const std::string& name, const std::string& text) {
  return toolchain::build(name, *toolchain::kindof(name), text);
}

// The source line of the statement behind the first assembly line that holds `text`.
int sourcelineof(const toolchain::Program& p, const std::string& text) {
  std::istringstream in(p.compiled.text);
  std::string line;
  for (std::size_t k = 0; std::getline(in, line); ++k) {
    if (line == text) return p.compiled.origins[k].place.line;
  }
  return -1;
}

TEST(CodeIndex, EachLineOfCodeComesFromItsStatement) {
  const std::string source =
      "f(a)\n"              // 1
      "  x = a + 1\n"       // 2
      "  // note\n"         // 3
      "  return x\n"        // 4
      "main()\n"            // 5
      "  if (f(2) > 2)\n"   // 6
      "    print(f(3))\n";  // 7
  const toolchain::Program p = built("prog.vn", source);
  ASSERT_EQ(p.failed, toolchain::Stage::none) << p.compiled.text;
  EXPECT_EQ(sourcelineof(p, ":f"), 1);
  EXPECT_EQ(sourcelineof(p, "; (= #2 (+ #1 1 ))"), 2);
  EXPECT_EQ(sourcelineof(p, "add r3 r1 #1"), 2);
  EXPECT_EQ(sourcelineof(p, "mov retval r2"), 4);
  EXPECT_EQ(sourcelineof(p, "; if ; (> (call f 2 )2 )"), 6);
  EXPECT_EQ(sourcelineof(p, "; (print (call f 3 ))"), 7);
  EXPECT_EQ(sourcelineof(p, ".symbol"), 0);  // the program's frame comes from no statement
  EXPECT_EQ(sourcelineof(p, ".end"), 0);
  // The code address of each line leads back to it, and to its function.
  const toolchain::CodeIndex index(p);
  for (std::int32_t a = 100; a < 100 + static_cast<std::int32_t>(p.assembled.lines.size()); ++a) {
    const toolchain::LineOrigin o = index.origin(a);
    if (a < 104) {
      EXPECT_EQ(o.function, 0) << a;  // the start-up code
    } else {
      EXPECT_NE(index.functionat(a), "") << a;
    }
  }
}

// For every example, the assembly line of every code address is the line the listing shows
// for that address.
TEST(CodeIndex, EveryCodeAddressLeadsToItsListedLine) {
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/examples")) {
    const std::string ext = entry.path().extension();
    if (ext != ".vn" && ext != ".s") continue;
    const toolchain::Program p = built(entry.path().filename(), readfile(entry.path()));
    ASSERT_EQ(p.failed, toolchain::Stage::none) << entry.path();
    const std::string& text = p.kind == toolchain::Kind::source ? p.compiled.text : p.text;
    const toolchain::CodeIndex index(p);
    for (std::size_t k = 0; k < p.assembled.lines.size(); ++k) {
      const std::int32_t a = p.assembled.codestart + static_cast<std::int32_t>(k);
      const std::string line = toolchain::textline(text, index.asmline(a));
      const std::string listed = std::to_string(a) + ": " + line + "\n";
      EXPECT_NE(p.assembled.listing.find(listed), std::string::npos) << entry.path() << " at " << a << ": " << line;
    }
    // Each line of the listing is "ADDR: " and the line of the text it lists, at the address
    // the index gives it.
    std::istringstream listing(p.assembled.listing);
    std::string entryline;
    std::size_t n = 0;
    for (; std::getline(listing, entryline); ++n) {
      ASSERT_LT(n, index.listinglines().size()) << entry.path();
      const std::string line = toolchain::textline(text, index.listinglines()[n]);
      EXPECT_EQ(entryline.substr(entryline.find(": ") + 2), line) << entry.path() << " listing line " << n + 1;
      ASSERT_LT(n, index.listingaddresses().size()) << entry.path();
      EXPECT_EQ(entryline.substr(0, entryline.find(": ")), std::to_string(index.listingaddresses()[n]))
          << entry.path() << " listing line " << n + 1;
    }
    EXPECT_EQ(n, index.listinglines().size()) << entry.path();
  }
}

TEST(CodeIndex, FunctionsAreTheCompilersOrTheLabels) {
  const toolchain::Program p = built("fact.vn", readfile(SOURCE_DIR "/examples/factorial.vn"));
  ASSERT_EQ(p.failed, toolchain::Stage::none);
  const toolchain::CodeIndex index(p);
  const std::size_t fact = index.find("fact");
  ASSERT_NE(fact, 0u);
  // fact's entry code saves r1..r3, moves fp up by 4 and stores rads: its frame stands from
  // the fifth word on, until its exit code's "sub fp fp #4".
  const toolchain::FunctionCode& f = index.functioncode(fact);
  EXPECT_EQ(f.saved, 3);
  EXPECT_EQ(f.framed, f.entry + 5);
  EXPECT_EQ(toolchain::textline(index.codetext(), index.codeline(f.unframed)), "sub fp fp #4");
  // The entry code (the saves, then the parameter's pop) and the exit code stand at the
  // header; the body's statements do not.
  int body = 0;
  for (std::int32_t a = f.entry; a < f.end; ++a) {
    if (a < f.framed || a >= f.unframed - 1) {
      EXPECT_TRUE(index.framecode(a)) << a;
    }
    body += index.framecode(a) ? 0 : 1;
    EXPECT_EQ(index.functionat(a), "fact") << a;
  }
  EXPECT_GT(body, 5);
  const toolchain::Program s =
      built("asm.s", ".symbol\n.code 100\n jmp two\n:one\n trap r0 #0\n:two\n jmp one\n.data 5000\n.end\n");
  ASSERT_EQ(s.failed, toolchain::Stage::none) << s.assembled.messages;
  const toolchain::CodeIndex sindex(s);
  EXPECT_EQ(sindex.functionat(100), "");
  EXPECT_EQ(sindex.functionat(101), "ONE");
  EXPECT_EQ(sindex.functionat(102), "TWO");
  EXPECT_EQ(sindex.find("two"), sindex.function(102));
  EXPECT_EQ(sindex.line(102), 7);
  EXPECT_EQ(sindex.statement(102), (toolchain::Place{7, 0}));
  // An object file's words stand at their lines of the disassembly, with no function.
  const toolchain::Program o = built("asm.obj", s.object);
  const toolchain::CodeIndex oindex(o);
  EXPECT_EQ(oindex.line(101), 0);
  EXPECT_EQ(oindex.functionat(101), "");
  EXPECT_EQ(toolchain::textline(oindex.codetext(), oindex.codeline(101)).find("trap r0 #0"), 2u);
  // A line longer than the reader's piece counts as one line of the text.
  const std::string longline =
      ".symbol\n.code 100\n" + std::string(250, ' ') + "trap r1 #1\n trap r0 #0\n.data 5000\n.end\n";
  const toolchain::Program l = built("long.s", longline);
  ASSERT_EQ(l.failed, toolchain::Stage::none) << l.assembled.messages;
  const toolchain::CodeIndex lindex(l);
  EXPECT_EQ(lindex.asmline(100), 3);
  EXPECT_EQ(lindex.asmline(101), 4);
}

TEST(CodeIndex, DefinitionsKeepTheirLocalsByName) {
  const toolchain::Program p = built("prog.vn", "f(a, b)\n  total = a * b\n  return total\nmain()\n  f(1, 2)\n");
  ASSERT_EQ(p.failed, toolchain::Stage::none);
  int f = 0;
  for (std::size_t i = 0; i < p.compiled.symbols.size(); ++i) {
    if (p.compiled.symbols[i].name == "f") f = static_cast<int>(i);
  }
  const toolchain::Definition* d = toolchain::definitionof(p, f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->params, 2);
  ASSERT_EQ(d->locals.size(), 3u);
  EXPECT_EQ(d->locals[2].name, "total");
  EXPECT_EQ(d->locals[2].reg, 3);
  EXPECT_EQ(d->place.line, 1);
}

}  // namespace

// The kind a text looks like, for a file whose name says none: each example as its extension
// says, and the edges of the first statement.
TEST(KindOfText, TheFirstStatementTellsTheKind) {
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/examples")) {
    const std::optional<toolchain::Kind> kind = toolchain::kindof(entry.path().filename().string());
    if (kind) {
      EXPECT_EQ(toolchain::kindoftext(readfile(entry.path())), *kind) << entry.path();
    }
  }
  using toolchain::Kind;
  const std::pair<const char*, Kind> cases[] = {
      {"; a comment first\n  ; and another\n.SYMBOL\n.code 100\n", Kind::assembly},
      {"\xEF\xBB\xBF.symbol\n", Kind::assembly},
      {"  586417 ,\n100, 1,\n", Kind::object},
      {"586417,100", Kind::object},
      {"586417\n", Kind::source},  // no comma: no object file
      {"5864170,\n", Kind::source},
      {";x .symbol\n", Kind::source},  // ";x" is no comment
      {"main()\n  print(1)\n", Kind::source},
      {"", Kind::source},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(toolchain::kindoftext(text), kind) << text;
}

// Each keyword the editor indents after opens a block in the compiler: a header of it with an
// indented body compiles, and print (a keyword that opens none) with the same body does not.
TEST(BlockKeywords, EachOpensABlockAsTheCompilerReadsIt) {
  const auto header = [](const std::string& word) {
    const std::string condition = word == "else" ? "" : " (x)";
    const std::string before = word == "else" ? "  if (x)\n    x = 3\n" : "";
    return "main()\n  x = 1\n" + before + "  " + word + condition + "\n    x = 2\n  print(x)\n";
  };
  ASSERT_EQ(toolchain::blockkeywords().size(), 3u);
  for (const std::string& word : toolchain::blockkeywords()) {
    EXPECT_NE(std::find(toolchain::keywords().begin(), toolchain::keywords().end(), word), toolchain::keywords().end());
    EXPECT_EQ(built("block.vn", header(word)).failed, toolchain::Stage::none) << word;
  }
  EXPECT_EQ(built("block.vn", header("print")).failed, toolchain::Stage::compile);
}
