// The language guide's list of the compiler's messages against the compiler's table of them,
// both ways: every message has its row in the guide's section on them (the driver's two lines,
// told before any source is read, stand in its words), and every row names a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "compiler/messages.hpp"

namespace {

constexpr std::string_view heading = "\n## When compile says ...\n";

// The guide's section on the compiler's messages, from its heading to the next one.
std::string section() {
  std::ifstream in(SOURCE_DIR "/docs/language.md", std::ios::binary);
  const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t start = guide.find(heading);
  if (start == std::string::npos) return "";
  const std::size_t end = guide.find("\n## ", start + heading.size());
  return guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The texts in backquotes that begin the section's table rows ("| `syntax` | ...").
std::set<std::string> listed(const std::string& text) {
  std::set<std::string> all;
  for (std::size_t at = text.find("\n| `"); at != std::string::npos; at = text.find("\n| `", at + 1)) {
    const std::size_t first = at + 4;
    const std::size_t end = text.find("` |", first);
    if (end != std::string::npos && text.find('\n', first) > end) all.insert(text.substr(first, end - first));
  }
  return all;
}

// A message as a row gives it: without the line end some carry.
std::string bare(std::string_view text) {
  while (text.ends_with('\n')) text.remove_suffix(1);
  return std::string(text);
}

TEST(GuideMessages, EveryMessageOfTheCompilerHasItsRowAndEveryRowIsOne) {
  const std::string text = section();
  ASSERT_FALSE(text.empty()) << "docs/language.md has no section \"" << heading.substr(1) << "\"";
  const std::set<std::string> rows = listed(text);
  std::set<std::string> messages;
  for (std::string_view m : compiler::messages) {
    if (m == compiler::msgUsage || m == compiler::msgCannotOpen) {
      const std::string quoted = std::string("`").append(m).append("`");
      EXPECT_NE(text.find(quoted), std::string::npos) << "the guide never tells \"" << m << "\"";
    } else {
      messages.insert(bare(m));
      EXPECT_TRUE(rows.count(bare(m))) << "the compiler prints \"" << bare(m) << "\", which the guide does not list";
    }
  }
  for (const std::string& row : rows) {
    EXPECT_TRUE(messages.count(row)) << "the guide lists \"" << row << "\", which the compiler never prints";
  }
}

}  // namespace
