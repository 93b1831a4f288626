// The maps from code addresses to assembly lines and from assembly lines to statements and
// functions of the source, read from what the stages kept, not from the comment lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "build/maps.hpp"
#include "build/program.hpp"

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

TEST(Maps, EachLineOfCodeComesFromItsStatement) {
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
  for (std::int32_t a = 100; a < 100 + static_cast<std::int32_t>(p.assembled.lines.size()); ++a) {
    const toolchain::LineOrigin o = toolchain::sourceof(p, a);
    if (a < 104) {
      EXPECT_EQ(o.function, 0) << a;  // the start-up code
    } else {
      EXPECT_NE(toolchain::functionat(p, a), "") << a;
    }
  }
}

// For every example, the assembly line of every code address is the line the listing shows
// for that address.
TEST(Maps, EveryCodeAddressLeadsToItsListedLine) {
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/examples")) {
    const std::string ext = entry.path().extension();
    if (ext != ".vn" && ext != ".s") continue;
    const toolchain::Program p = built(entry.path().filename(), readfile(entry.path()));
    ASSERT_EQ(p.failed, toolchain::Stage::none) << entry.path();
    const std::string& text = p.kind == toolchain::Kind::source ? p.compiled.text : p.text;
    for (std::size_t k = 0; k < p.assembled.lines.size(); ++k) {
      const std::int32_t a = p.assembled.codestart + static_cast<std::int32_t>(k);
      const std::string line = toolchain::textline(text, toolchain::asmline(p, a));
      const std::string listed = std::to_string(a) + ": " + line + "\n";
      EXPECT_NE(p.assembled.listing.find(listed), std::string::npos) << entry.path() << " at " << a << ": " << line;
    }
  }
}

TEST(Maps, FunctionsAreTheCompilersOrTheLabels) {
  const toolchain::Program p = built("fact.vn", readfile(SOURCE_DIR "/examples/factorial.vn"));
  ASSERT_EQ(p.failed, toolchain::Stage::none);
  bool fact = false;
  for (std::int32_t a = 100; a < 100 + static_cast<std::int32_t>(p.assembled.lines.size()); ++a) {
    fact = fact || toolchain::functionat(p, a) == "fact";
  }
  EXPECT_TRUE(fact);
  const toolchain::Program s =
      built("asm.s", ".symbol\n.code 100\n jmp two\n:one\n trap r0 #0\n:two\n jmp one\n.data 5000\n.end\n");
  ASSERT_EQ(s.failed, toolchain::Stage::none) << s.assembled.messages;
  EXPECT_EQ(toolchain::functionat(s, 100), "");
  EXPECT_EQ(toolchain::functionat(s, 101), "ONE");
  EXPECT_EQ(toolchain::functionat(s, 102), "TWO");
  // A line longer than the reader's piece counts as one line of the text.
  const std::string longline =
      ".symbol\n.code 100\n" + std::string(250, ' ') + "trap r1 #1\n trap r0 #0\n.data 5000\n.end\n";
  const toolchain::Program l = built("long.s", longline);
  ASSERT_EQ(l.failed, toolchain::Stage::none) << l.assembled.messages;
  EXPECT_EQ(toolchain::asmline(l, 100), 3);
  EXPECT_EQ(toolchain::asmline(l, 101), 4);
}

TEST(Maps, DefinitionsKeepTheirLocalsByName) {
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
