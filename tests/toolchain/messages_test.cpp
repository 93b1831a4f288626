// The table of messages against the messages in the three libraries' sources, both ways:
// every message a program can print has its row, and every row is a message a program prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "matches.hpp"
#include "diagnose/messages.hpp"

namespace {

namespace fs = std::filesystem;
using toolchain::Tool;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every match of a pattern's first group (and second, if any) in the .cpp and .hpp files of a folder.
std::set<std::pair<std::string, std::string>> found(const char* folder, const std::string& pattern) {
  std::set<std::pair<std::string, std::string>> all;
  for (const auto& e : fs::directory_iterator(fs::path(SOURCE_DIR) / folder)) {
    for (const std::vector<std::string>& m : matches(readfile(e.path()), pattern)) {
      all.emplace(m[1], m.size() > 2 ? m[2] : "");
    }
  }
  return all;
}

// A message text as the table holds it: without a line end or blank of its own at the end
// (a path follows "cannot create ", a name "cannot open : ").
std::string bare(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.ends_with("\\n"))) {
    text.erase(text.size() - (text.back() == ' ' ? 1 : 2));
  }
  return text;
}

// The table's texts (and, for the compiler, the parser's sites) of one program.
std::set<std::pair<std::string, std::string>> rows(Tool tool, bool withsite) {
  std::set<std::pair<std::string, std::string>> all;
  for (const toolchain::Message& m : toolchain::messages()) {
    if (m.tool != tool) continue;
    std::string site;
    if (withsite && m.site != compiler::esNone) site = std::to_string(static_cast<int>(m.site));
    all.emplace(std::string(m.text), site);
  }
  return all;
}

// The parser's sites by name, read from parser.hpp's enumeration in its order.
std::string sitenumber(const std::string& name) {
  const std::string header = readfile(fs::path(SOURCE_DIR) / "compiler/parser.hpp");
  int n = 0;
  for (const std::vector<std::string>& m : matches(header, "\\b(es[A-Za-z]+),")) {
    if (m[1] == name) return n == 0 ? "" : std::to_string(n);
    ++n;
  }
  return "unknown site " + name;
}

TEST(Messages, TheCompilersMessagesAndTheTableAgree) {
  std::set<std::pair<std::string, std::string>> sources;
  for (const auto& [text, unused] : found("compiler", "(?:errexit|failexit)\\(\"([^\"]*)\"\\)"))
    sources.emplace(bare(text), "");
  for (const auto& [text, unused] : found("compiler", "failat\\([a-z]+, \"\", \"([^\"]*)\"\\)"))
    sources.emplace(bare(text), "");
  for (const auto& [text, site] : found("compiler", "expect\\(tk[A-Z]+, \"([^\"]*)\", (es[A-Za-z]+)\\)")) {
    sources.emplace(text, sitenumber(site));
  }
  for (const auto& [site, unused] : found("compiler", "require\\([^;]*, (es[A-Za-z]+)\\)"))
    sources.emplace("syntax", sitenumber(site));
  // The conditions' own sites: condition(open) demands open, open + 1 and open + 2.
  for (const char* open : {"esIfOpen", "esWhileOpen"}) {
    const int n = std::stoi(sitenumber(open));
    sources.erase({"missing tkLPAREN", std::to_string(n)});
    sources.emplace("missing tkLPAREN", std::to_string(n));
    sources.emplace("syntax", std::to_string(n + 1));
    sources.emplace("missing tkRPAREN", std::to_string(n + 2));
  }
  // The driver's "syntax" after a parse that stopped early has a site of its own.
  sources.erase({"syntax", ""});
  sources.emplace("syntax", sitenumber("esProgram"));
  // The driver's lines before any source is read; the generator's "op %d " only begins its
  // "unknown op".
  for (const auto& [text, unused] : found("compiler", "std::fprintf\\(outfile\\(\\), \"([^\"%]*)")) {
    if (bare(text) != "op") sources.emplace(bare(text), "");
  }
  // A located message with a site of its own has no row without one, and the reverse.
  std::set<std::pair<std::string, std::string>> table = rows(Tool::compile, true);
  for (const auto& s : sources)
    EXPECT_TRUE(table.count(s)) << "no row for compile's \"" << s.first << "\" at site " << s.second;
  for (const auto& t : table)
    EXPECT_TRUE(sources.count(t)) << "compile never prints \"" << t.first << "\" at site " << t.second;
}

TEST(Messages, TheAssemblersMessagesAndTheTableAgree) {
  std::set<std::pair<std::string, std::string>> sources;
  for (const auto& [text, unused] : found("assembler", "msg[A-Za-z]+ = \"([^\"]*)\"")) sources.emplace(bare(text), "");
  const auto table = rows(Tool::vornax, false);
  for (const auto& s : sources) EXPECT_TRUE(table.count(s)) << "no row for vornax's \"" << s.first << "\"";
  for (const auto& t : table) EXPECT_TRUE(sources.count(t)) << "vornax never prints \"" << t.first << "\"";
}

TEST(Messages, TheSimulatorsMessagesAndTheTableAgree) {
  std::set<std::pair<std::string, std::string>> sources;
  for (const auto& [text, unused] : found("simulator", "(?:simerror|fail)\\((?:m, |machine, )?\"([^\"]*)\""))
    sources.emplace(bare(text), "");
  const auto table = rows(Tool::vornsim, false);
  for (const auto& s : sources) EXPECT_TRUE(table.count(s)) << "no row for vornsim's \"" << s.first << "\"";
  for (const auto& t : table) EXPECT_TRUE(sources.count(t)) << "vornsim never prints \"" << t.first << "\"";
}

TEST(Messages, EveryRowHasWordsAndAHintAndNoRowIsTwice) {
  std::set<std::tuple<Tool, toolchain::Form, std::string_view, compiler::ErrorSite, toolchain::Cause>> keys;
  for (const toolchain::Message& m : toolchain::messages()) {
    EXPECT_FALSE(m.wording.empty()) << m.text;
    EXPECT_FALSE(m.hint.empty()) << m.text;
    EXPECT_TRUE(keys.emplace(m.tool, m.form, m.text, m.site, m.cause).second) << "a second row for " << m.text;
  }
}

}  // namespace
