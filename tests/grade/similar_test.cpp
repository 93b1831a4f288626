// The comparison of submissions on a planted set: eight solutions of one assignment written
// apart, and copies of one of them (cleo) with each disguise alone and all combined (names
// renamed, functions reordered, comments and blank lines changed). Every copy must rank above
// every pair of solutions written apart, and the passages shown must be the copied lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "similar.hpp"

namespace {

namespace fs = std::filesystem;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path planted = fs::path(SOURCE_DIR) / "tests" / "grade" / "course" / "similar";

// The planted submissions, in name order; the starter is no submission.
std::vector<grader::Compared> submissions() {
  std::vector<grader::Compared> out;
  for (const auto& e : fs::directory_iterator(planted)) {
    if (e.path().filename() != "starter.vn") out.push_back({e.path().filename().string(), readfile(e.path())});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

bool copied(const std::string& name) { return name.rfind("cleo", 0) == 0; }

// A line as code: its comment and its blanks taken off, each name put through the renames.
std::string code(std::string line, const std::map<std::string, std::string>& renames) {
  if (const std::size_t c = line.find("//"); c != std::string::npos) line.erase(c);
  const auto namechar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::string out;
  for (std::size_t k = 0; k < line.size();) {
    if (line[k] == ' ' || line[k] == '\t') {
      ++k;
      continue;
    }
    std::size_t end = k + 1;
    const bool word = namechar(line[k]);
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && namechar(line[end]) == word) ++end;
    const std::string piece = line.substr(k, end - k);
    const auto r = renames.find(piece);
    out += (r != renames.end() ? r->second : piece) + " ";
    k = end;
  }
  return out;
}

// The lines first to last of a text as code, the lines without any left out.
std::vector<std::string> codelines(const std::string& text, int first, int last,
                                   const std::map<std::string, std::string>& renames) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    if (++n < first || n > last) continue;
    if (std::string c = code(line, renames); !c.empty()) lines.push_back(c);
  }
  return lines;
}

TEST(Similar, EveryDisguisedCopyRanksAboveEveryPairWrittenApart) {
  const std::vector<grader::Compared> programs = submissions();
  ASSERT_EQ(programs.size(), 12u);
  const grader::Similarity s = grader::similarity(programs, "", 1000);
  double lowestcopy = 1, highestapart = 0;
  std::set<std::string> copiesseen;
  for (const grader::SimilarPair& p : s.pairs) {
    const std::string& a = s.programs[p.a].name;
    const std::string& b = s.programs[p.b].name;
    if (copied(a) && copied(b)) {
      lowestcopy = std::min(lowestcopy, p.rank());
      copiesseen.insert(a + " " + b);
    } else if (!copied(a) && !copied(b)) {
      highestapart = std::max(highestapart, p.rank());
    }
  }
  EXPECT_EQ(copiesseen.size(), 10u);  // every pair of the five
  EXPECT_GT(lowestcopy, highestapart);
  EXPECT_GT(lowestcopy, 0.9);
  EXPECT_LT(highestapart, 0.5);
  // Pairs come best first.
  for (std::size_t k = 1; k < s.pairs.size(); ++k) EXPECT_GE(s.pairs[k - 1].rank(), s.pairs[k].rank());
}

TEST(Similar, ThePassagesShownAreTheCopiedLines) {
  std::vector<grader::Compared> programs = submissions();
  const auto at = [&](const std::string& name) {
    return static_cast<std::size_t>(
        std::find_if(programs.begin(), programs.end(), [&](const auto& c) { return c.name == name; }) -
        programs.begin());
  };
  const grader::Similarity s = grader::similarity(programs, "", 1000);
  const auto pair = std::find_if(s.pairs.begin(), s.pairs.end(), [&](const grader::SimilarPair& p) {
    return p.a == at("cleo-all.vn") && p.b == at("cleo.vn");
  });
  ASSERT_NE(pair, s.pairs.end());
  // cleo-all.vn renamed these of cleo.vn's names.
  const std::map<std::string, std::string> renames = {{"x", "a"},       {"y", "b"},      {"num", "k"},
                                                      {"trial", "odd"}, {"ok", "prime"}, {"j", "k"}};
  const std::string& all = programs[at("cleo-all.vn")].text;
  const std::string& cleo = programs[at("cleo.vn")].text;
  std::set<int> shown;
  ASSERT_FALSE(pair->passages.empty());
  for (const grader::Passage& q : pair->passages) {
    // Side by side, the same code once the renames are undone.
    EXPECT_EQ(codelines(all, q.afirst, q.alast, renames), codelines(cleo, q.bfirst, q.blast, {}))
        << "lines " << q.afirst << "-" << q.alast << " and " << q.bfirst << "-" << q.blast;
    for (int l = q.bfirst; l <= q.blast; ++l) shown.insert(l);
  }
  // cleo.vn's gcd, isprime and sumto (lines 5 to 29) are shown whole; its main, which every
  // submission has, is not.
  for (int l = 5; l <= 29; ++l) {
    if (!codelines(cleo, l, l, {}).empty()) {
      EXPECT_TRUE(shown.count(l)) << "line " << l << " is not shown";
    }
  }
  for (int l = 31; l <= 39; ++l) EXPECT_FALSE(shown.count(l)) << "main's line " << l << " is shown";
}

TEST(Similar, TheStarterAndWhatMostShareCountForNoOne) {
  const std::string starter = readfile(planted / "starter.vn");
  const std::string cleo = readfile(planted / "cleo.vn");
  const std::string ada = readfile(planted / "ada.vn");
  // With the starter given, the main both took from it is no passage.
  const grader::Similarity given = grader::similarity({{"ada", ada}, {"cleo", cleo}, {"x", cleo}}, starter, 10);
  for (const grader::SimilarPair& p : given.pairs) {
    for (const grader::Passage& q : p.passages) EXPECT_LT(q.alast, 31) << given.programs[p.a].name;
  }
  const grader::Similarity bare = grader::similarity({{"ada", ada}, {"cleo", cleo}, {"x", cleo}}, "", 10);
  EXPECT_LT(given.counted[0], bare.counted[0]);
  // Four of five hold every fingerprint of cleo: none counts, and of ada's only those that
  // cleo lacks.
  const grader::Similarity most =
      grader::similarity({{"a", cleo}, {"b", cleo}, {"c", cleo}, {"d", cleo}, {"ada", ada}}, "", 20);
  EXPECT_GT(most.common, 0u);
  EXPECT_EQ(most.counted[0], 0u);
  EXPECT_TRUE(most.pairs.empty());
  // Of three, any two are more than half: nothing is left out as common.
  EXPECT_EQ(grader::similarity({{"a", cleo}, {"b", cleo}, {"c", cleo}}, "", 10).common, 0u);
  // A copy with a function of its own added: all of the original is in it, not all of it in
  // the original.
  const std::string grown =
      cleo + "\nextra(v)\n  w = 0\n  while (w < v)\n    w = w + 3\n    print(w, \" \")\n  return w * v - 1\n";
  const grader::Similarity one = grader::similarity({{"cleo", cleo}, {"grown", grown}, {"ada", ada}}, "", 10);
  ASSERT_FALSE(one.pairs.empty());
  EXPECT_EQ(one.pairs[0].ashare, 1.0);
  EXPECT_LT(one.pairs[0].bshare, 1.0);
  EXPECT_EQ(one.pairs[0].rank(), 1.0);
}

}  // namespace
