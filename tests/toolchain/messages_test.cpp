// The table of messages against the three programs' own tables of what they print, both
// ways: every message a program can print has its row, and every row is a message a program prints.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "assembler/asmerror.hpp"
#include "compiler/messages.hpp"
#include "diagnose/messages.hpp"
#include "simulator/messages.hpp"

namespace {

using toolchain::Tool;

// A message text as the table holds it: without a line end or blank of its own at the end
// (a path follows "cannot create ", a name "cannot open : ").
std::string bare(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
  return std::string(text);
}

// The texts of a program's own table of messages, as the table of rows holds them.
template <typename Texts>
std::set<std::string> printed(const Texts& texts) {
  std::set<std::string> all;
  for (std::string_view text : texts) all.insert(bare(text));
  return all;
}

// The texts of one program's rows.
std::set<std::string> rows(Tool tool) {
  std::set<std::string> all;
  for (const toolchain::Message& m : toolchain::messages()) {
    if (m.tool == tool) all.emplace(m.text);
  }
  return all;
}

// Every message a program prints has a row, and every row of the program is one of its messages.
void agree(Tool tool, const std::set<std::string>& texts, std::string_view name) {
  ASSERT_FALSE(texts.empty()) << name;
  const std::set<std::string> table = rows(tool);
  for (const std::string& t : texts) EXPECT_TRUE(table.count(t)) << "no row for " << name << "'s \"" << t << "\"";
  for (const std::string& t : table) EXPECT_TRUE(texts.count(t)) << name << " never prints \"" << t << "\"";
}

TEST(Messages, TheCompilersMessagesAndTheTableAgree) { agree(Tool::compile, printed(compiler::messages), "compile"); }

TEST(Messages, TheAssemblersMessagesAndTheTableAgree) { agree(Tool::vornax, printed(vornax::messages), "vornax"); }

TEST(Messages, TheSimulatorsMessagesAndTheTableAgree) { agree(Tool::vornsim, printed(vornsim::messages), "vornsim"); }

// Every place of the grammar that demands a token or a part stops with one message, which has
// its row there; a message that the parser gives at a site is never printed without one.
TEST(Messages, EveryParserSiteHasOneRow) {
  std::map<int, int> sites;
  std::set<std::string_view> withsite;
  for (const toolchain::Message& m : toolchain::messages()) {
    if (m.site == compiler::esNone) continue;
    EXPECT_EQ(m.tool, Tool::compile) << m.text;
    EXPECT_EQ(m.form, toolchain::Form::located) << m.text;
    EXPECT_LE(m.site, compiler::esProgram) << m.text;
    ++sites[m.site];
    withsite.insert(m.text);
  }
  for (int site = compiler::esNone + 1; site <= compiler::esProgram; ++site) {
    EXPECT_EQ(sites[site], 1) << "rows at site " << site;
  }
  for (const toolchain::Message& m : toolchain::messages()) {
    if (m.tool == Tool::compile && m.site == compiler::esNone) {
      EXPECT_FALSE(withsite.count(m.text)) << "a row of \"" << m.text << "\" without its site";
    }
  }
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
