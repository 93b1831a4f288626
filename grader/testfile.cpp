#include "testfile.hpp"

#include <array>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include <toml++/toml.h>

#include "build/program.hpp"
#include "text/lines.hpp"
#include "expect.hpp"
#include "text/files.hpp"

namespace grader {

namespace {

// "file:line: " for a node that came from the file.
std::string where(const std::string& path, const toml::node& n) {
  const auto line = n.source().begin.line;
  return line > 0 ? path + ":" + std::to_string(line) + ": " : path + ": ";
}

// What a test is called in a message: its name, or its place in the file.
std::string testlabel(const Test& t, std::size_t index) {
  // The index counts from 0 and the message from 1, so a nameless first test is "test 1".
  return t.name.empty() ? "test " + std::to_string(index + 1) : "test '" + t.name + "'";
}

// Reads one table against the keys it may hold.
class Reader {
 public:
  // The path and the table are kept by reference and must outlive the Reader. The owner is kept as
  // a copy, since readtest passes a label made on the spot.
  Reader(const std::string& path, std::string owner, const toml::table& table)
      : path_(path), owner_(std::move(owner)), table_(table) {}

  // Fails on the first key not in `known`.
  void only(const std::set<std::string>& known) const {
    for (const auto& [key, value] : table_) {
      if (known.count(std::string(key.str())) == 0) {
        fail(value, "unknown key '" + std::string(key.str()) + "'");
      }
    }
  }

  // Null stands for an absent key, which the typed readers below turn into an empty result so that
  // the caller can choose the default.
  const toml::node* get(const std::string& key) const { return table_.get(key); }

  [[noreturn]] void fail(const toml::node& at, const std::string& what) const {
    throw TestFileError(where(path_, at) + owner_ + ": " + what);
  }

  std::optional<std::string> text(const std::string& key) const {
    const toml::node* n = get(key);
    if (n == nullptr) return std::nullopt;
    if (!n->is_string()) fail(*n, "'" + key + "' must be a string");
    return n->as_string()->get();
  }

  // Both bounds are included, and a fraction such as 2.0 is refused because TOML types it as a
  // float.
  std::optional<std::int64_t> integer(const std::string& key, std::int64_t low, std::int64_t high) const {
    const toml::node* n = get(key);
    if (n == nullptr) return std::nullopt;
    if (!n->is_integer()) fail(*n, "'" + key + "' must be a whole number");
    const std::int64_t v = n->as_integer()->get();
    if (v < low || v > high) {
      fail(*n, "'" + key + "' must lie in " + std::to_string(low) + ".." + std::to_string(high));
    }
    return v;
  }

  // Points: a whole number, or a decimal of at most three places.
  std::optional<Points> points(const std::string& key) const {
    const toml::node* n = get(key);
    if (n == nullptr) return std::nullopt;
    double v = 0;
    if (n->is_integer()) {
      v = static_cast<double>(n->as_integer()->get());
    } else if (n->is_floating_point()) {
      v = n->as_floating_point()->get();
    } else {
      fail(*n, "'" + key + "' must be a number");
    }
    if (!(v >= 0) || v > 1e9) fail(*n, "'" + key + "' must be a number from 0 to 1e9");
    const std::optional<Points> p = pointsfrom(v);
    if (!p) fail(*n, "'" + key + "' has more than three decimals: points are counted in thousandths");
    return p;
  }

  // A table of globals: each a word, or a list of words.
  std::map<std::string, Words> globals(const std::string& key) const {
    std::map<std::string, Words> out;
    const toml::node* n = get(key);
    if (n == nullptr) return out;
    if (!n->is_table()) fail(*n, "'" + key + "' must be a table of globals, such as { n = 10 }");
    for (const auto& [name, value] : *n->as_table()) {
      // The entry is made before any word is read, so a global given as [] stays in the map with
      // no words.
      Words& words = out[std::string(name.str())];
      if (const toml::array* list = value.as_array()) {
        for (const toml::node& item : *list) words.push_back(word(item, key));
      } else {
        words.push_back(word(value, key));
      }
    }
    return out;
  }

 private:
  std::int32_t word(const toml::node& n, const std::string& key) const {
    if (!n.is_integer()) fail(n, "the globals of '" + key + "' take whole numbers or lists of them");
    const std::int64_t v = n.as_integer()->get();
    // TOML integers have 64 bits; the check comes before the cast so that 3000000000 is refused
    // and not wrapped to a negative word.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
      fail(n, "a word of '" + key + "' must fit in 32 bits");
    }
    return static_cast<std::int32_t>(v);
  }

  const std::string& path_;
  std::string owner_;
  const toml::table& table_;
};

const std::set<std::string> assignmentKeys = {"file", "limit", "warning_points"};
const std::set<std::string> testKeys = {
    "name",   "points", "visibility", "expect", "expect_trimmed", "expect_contains", "expect_regex", "outcome",
    "budget", "call",   "main",       "set",    "check",          "schedules"};

// The expect keys and the comparison each stands for.
const std::vector<std::pair<std::string, Match>> expectKeys = {
    {"expect", Match::exact},
    {"expect_trimmed", Match::trimmed},
    {"expect_contains", Match::contains},
    {"expect_regex", Match::regex},
};

void readassignment(const std::string& path, const toml::table& root, Assignment& a) {
  const toml::node* n = root.get("assignment");
  if (n == nullptr || !n->is_table()) {
    throw TestFileError(path + ": the file needs an [assignment] table with the key 'file'");
  }
  const Reader r(path, "[assignment]", *n->as_table());
  r.only(assignmentKeys);
  const auto file = r.text("file");
  if (!file || file->empty() || file->find('/') != std::string::npos) {
    r.fail(*n, "'file' must name the file taken from a submission folder, such as \"gcd.vn\"");
  }
  a.file = *file;
  a.limit = static_cast<int>(r.integer("limit", 1, 1 << 30).value_or(a.limit));
  a.warningpoints = r.points("warning_points").value_or(0);
}

// The visibilities by the names the test file and the reports give them.
constexpr std::array<std::pair<std::string_view, Visibility>, 4> visibilities = {{
    {"visible", Visibility::visible},
    {"hidden", Visibility::hidden},
    {"after_due_date", Visibility::after_due_date},
    {"after_published", Visibility::after_published},
}};

Visibility visibilityof(const Reader& r, const toml::node* n) {
  const std::string v = r.text("visibility").value_or("visible");
  for (const auto& [name, visibility] : visibilities) {
    if (v == name) return visibility;
  }
  r.fail(*n, "'visibility' must be visible, hidden, after_due_date or after_published, not '" + v + "'");
}

// The same holds here: an absent key reads as "stopped" and returns before the node is touched.
Outcome outcomeof(const Reader& r, const toml::node* n) {
  const std::string v = r.text("outcome").value_or("stopped");
  if (v == "stopped") return Outcome::stopped;
  if (v == "fault") return Outcome::fault;
  if (v == "limit") return Outcome::limit;
  r.fail(*n, "'outcome' must be stopped, fault or limit, not '" + v + "'");
}

constexpr std::uint64_t mostSeeds = 100000;  // random:N takes at most this many seeds

// "all" or "random:N" (N from 1); alternate when the key is left out.
Schedules schedulesof(const Reader& r, const toml::node* n) {
  const auto v = r.text("schedules");
  if (!v) return {};
  if (*v == "all") return {Schedules::Kind::all, 0};
  const std::string digits = v->substr(std::min(v->size(), std::size_t{7}));
  if (v->starts_with("random:") && !digits.empty() && digits.size() <= 6 && digits[0] != '0' &&
      digits.find_first_not_of("0123456789") == std::string::npos && std::stoull(digits) <= mostSeeds) {
    return {Schedules::Kind::random, std::stoull(digits)};
  }
  r.fail(*n, "'schedules' must be \"all\" or \"random:N\" with N from 1 to 100000, not '" + *v + "'");
}

// The line of the test file that holds the first line of a string's text, when its lines are
// the file's: a multi-line string (whose line end right after the opening quotes is not part
// of it), or a string of one line. 0 for a string whose line ends are escapes.
int fileline(const std::string& file, const toml::node& n) {
  const auto begin = n.source().begin;
  const std::string line = toolchain::textline(file, static_cast<int>(begin.line));
  const std::string_view from = std::string_view(line).substr(std::min(line.size(), begin.column - std::size_t{1}));
  const int at = static_cast<int>(begin.line);
  if (from.starts_with("\"\"\"") || from.starts_with("'''")) {
    const std::string_view rest = from.substr(3);
    return rest.empty() || rest == "\r" ? at + 1 : at;
  }
  const auto* s = n.as_string();
  return s != nullptr && s->get().find('\n') == std::string::npos ? at : 0;
}

Test readtest(const std::string& path, const std::string& file, const toml::table& table, std::size_t index) {
  Test t;
  t.line = static_cast<int>(table.source().begin.line);
  // The name first, so that every later message names the test.
  if (const toml::node* n = table.get("name"); n != nullptr && n->is_string()) t.name = n->as_string()->get();
  const Reader r(path, testlabel(t, index), table);
  r.only(testKeys);
  const auto name = r.text("name");
  if (!name || name->empty()) r.fail(table, "every test needs a 'name'");
  t.points = r.points("points").value_or(pointsPerUnit);
  t.visibility = visibilityof(r, r.get("visibility"));
  t.outcome = outcomeof(r, r.get("outcome"));
  for (const auto& [key, match] : expectKeys) {
    const auto text = r.text(key);
    if (!text) continue;
    if (t.match != Match::none)
      r.fail(*r.get(key), "more than one of expect, expect_trimmed, expect_contains, expect_regex");
    t.match = match;
    t.expected = *text;
    if (match == Match::regex) {
      if (const std::string why = regexerror(*text); !why.empty())
        r.fail(*r.get(key), "'expect_regex' is no pattern: " + why);
    }
  }
  t.budget = r.integer("budget", 0, std::numeric_limits<std::int32_t>::max());
  t.schedules = schedulesof(r, r.get("schedules"));
  t.call = r.text("call");
  t.main = r.text("main");
  if (t.call && t.main) r.fail(*r.get("main"), "'call' and 'main' both give the program's main: keep one");
  if (t.call && t.call->find('\n') != std::string::npos) r.fail(*r.get("call"), "'call' is one expression on one line");
  // The generated main prints the call on its line 2; a main of the test's own stands in the file.
  if (t.call) t.mainline = fileline(file, *r.get("call")) - 1;
  if (t.main) t.mainline = fileline(file, *r.get("main"));
  t.set = r.globals("set");
  t.check = r.globals("check");
  return t;
}

}  // namespace

// For the call gcd(12, 18) this gives a main whose one statement prints that expression and a
// newline. The text is pasted into the line as it stands, which is why readtest refuses a line
// break in it. With neither call nor main the result is empty.
std::optional<std::string> Test::mainsource() const {
  if (call) return "main()\n  print(" + *call + ", \"\\n\")\n";
  return main;
}

Points Assignment::maxscore() const {
  Points total = 0;
  for (const Test& t : tests) total += t.points;
  return total;
}

Assignment parsetestfile(const std::string& text, const std::string& path) {
  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    throw TestFileError(path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
  }
  for (const auto& [key, value] : root) {
    if (key.str() != "assignment" && key.str() != "test") {
      throw TestFileError(where(path, value) + "unknown key '" + std::string(key.str()) +
                          "' (the file holds [assignment] and [[test]])");
    }
  }
  Assignment a;
  a.path = path;
  readassignment(path, root, a);
  const toml::node* tests = root.get("test");
  if (tests == nullptr || !tests->is_array_of_tables() || tests->as_array()->empty()) {
    throw TestFileError(path + ": the file holds no [[test]]");
  }
  std::set<std::string> names;
  for (const toml::node& n : *tests->as_array()) {
    Test t = readtest(path, text, *n.as_table(), a.tests.size());
    if (!names.insert(t.name).second) throw TestFileError(where(path, n) + "two tests are named '" + t.name + "'");
    a.tests.push_back(std::move(t));
  }
  return a;
}

Assignment readtestfile(const std::string& path) {
  const toolchain::Result<std::string> text = toolchain::readwhole(path);
  if (!text) throw TestFileError(path + ": cannot read the test file: " + text.error());
  return parsetestfile(*text, path);
}

// Reads the same table as visibilityof in the other direction, so the reports use the very words
// the test file accepts.
std::string visibilityname(Visibility v) {
  for (const auto& [name, visibility] : visibilities) {
    if (v == visibility) return std::string(name);
  }
  return "visible";
}

}  // namespace grader
