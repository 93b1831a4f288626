// The language server through its messages: positions in both encodings over non-ASCII
// text, a table of exchanges (each request on a fixture and the part of the answer that
// matters), the debounce on a clock of the test's own, quick fixes, and a run over every
// input of the fuzz corpus and the examples that must give an answer of the protocol to each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "positions.hpp"
#include "server.hpp"

namespace {

namespace fs = std::filesystem;
using lsp::json;

// Whether every key and element of `want` stands in `got` the same (objects may hold more).
bool contains(const json& want, const json& got) {
  if (want.is_object()) {
    if (!got.is_object()) return false;
    for (const auto& [k, v] : want.items()) {
      if (!got.contains(k) || !contains(v, got[k])) return false;
    }
    return true;
  }
  if (want.is_array()) {
    if (!got.is_array() || got.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (!contains(want[i], got[i])) return false;
    }
    return true;
  }
  return want == got;
}

// A server with the messages it wrote kept, initialized for an encoding.
struct Talk {
  std::vector<json> out;
  lsp::Server server{[this](const json& m) { out.push_back(m); }, lsp::ServerOptions{std::chrono::milliseconds(200)}};
  int id = 1;
  lsp::Clock::time_point now{};

  explicit Talk(const char* encoding = nullptr) {
    json caps = json::object();
    if (encoding != nullptr) caps = {{"general", {{"positionEncodings", {encoding}}}}};
    request("initialize", {{"capabilities", caps}});
    notify("initialized", json::object());
  }
  void notify(const std::string& method, const json& params) {
    server.handle({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}, now);
  }
  json request(const std::string& method, const json& params) {
    out.clear();
    server.handle({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}, now);
    for (const json& m : out) {
      if (m.contains("id") && m["id"] == id) return ++id, m;
    }
    ADD_FAILURE() << method << " got no answer";
    return nullptr;
  }
  void open(const std::string& uri, const std::string& text, long version = 1) {
    notify("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "vorn"}, {"version", version}, {"text", text}}}});
  }
  // The diagnostics published for a uri among the messages written, by version.
  std::vector<long> published(const std::string& uri) const {
    std::vector<long> versions;
    for (const json& m : out) {
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri) {
        versions.push_back(m["params"].value("version", -1L));
      }
    }
    return versions;
  }
};

json at(int line, int character) { return {{"line", line}, {"character", character}}; }

TEST(Positions, ByteColumnsInEachEncoding) {
  struct Case {
    std::string line;
    std::size_t bytes, utf8, utf16;
  };
  // é is 2 bytes and 1 unit of UTF-16; 😀 4 bytes and 2 units; a lone 0xFF counts 1.
  const Case cases[] = {
      {"x = 1", 3, 3, 3},
      {"// é x", 6, 6, 5},
      {"// 😀 x", 8, 8, 6},
      {"\xff x", 2, 2, 2},
      {"é", 1, 1, 1},  // a byte inside a character counts the character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lsp::units(c.line, c.bytes, lsp::Encoding::utf8), c.utf8) << c.line;
    EXPECT_EQ(lsp::units(c.line, c.bytes, lsp::Encoding::utf16), c.utf16) << c.line;
    if (c.line != "é") {
      EXPECT_EQ(lsp::bytesof(c.line, c.utf16, lsp::Encoding::utf16), c.bytes) << c.line;
    }
  }
}

// A program with a name of every kind; line 14 a comment holding non-ASCII text.
const std::string program =
    "count\n"                      // 0
    "table[4]\n"                   // 1
    "def N 3\n"                    // 2
    "def sq(x) return x * x\n"     // 3
    "\n"                           // 4
    "fact(n)\n"                    // 5
    "  if (n <= 1)\n"              // 6
    "    return 1\n"               // 7
    "  return n * fact(n - 1)\n"   // 8
    "\n"                           // 9
    "main()\n"                     // 10
    "  k = fact(N)\n"              // 11
    "  print(k, sq(k), \"\\n\")\n"  // 12
    "  count = k + table[1]\n"     // 13
    "  // é😀 fact(2)\n"           // 14
    "  k = sq(fact(2), N)\n";      // 15

struct Exchange {
  const char* name;
  const char* method;
  json params;
  json want;  // a part of the result
};

TEST(Server, Exchanges) {
  const std::string uri = "file:///w/prog.vn";
  const json doc = {{"uri", uri}};
  const auto params = [&](int line, int character, json more = json::object()) {
    json p = {{"textDocument", doc}, {"position", at(line, character)}};
    p.update(more);
    return p;
  };
  const Exchange table[] = {
      {"hover on a function", "textDocument/hover", params(11, 7),
       {{"contents", {{"value", "```vorn\nfact(n)\n```\nfunction, defined at line 6\n\nits code: addresses 104 to 125"}}}}},
      {"hover on a local", "textDocument/hover", params(11, 2), {{"contents", {{"value", "```vorn\nk\n```\nlocal of main, in register r1"}}}}},
      {"hover on a parameter", "textDocument/hover", params(8, 9), {{"contents", {{"value", "```vorn\nn\n```\nparameter of fact, in register r1"}}}}},
      {"hover on a global", "textDocument/hover", params(13, 3),
       {{"contents", {{"value", "```vorn\ncount\n```\nglobal variable at address 5000, 1 word, declared at line 1"}}}}},
      {"hover on an array", "textDocument/hover", params(13, 15),
       {{"contents", {{"value", "```vorn\ntable[4]\n```\nglobal array at addresses 5001 to 5004, 4 words, declared at line 2"}}}}},
      {"hover on a constant", "textDocument/hover", params(11, 11), {{"contents", {{"value", "```vorn\ndef N 3\n```\nconstant, defined at line 3"}}}}},
      {"hover on a macro", "textDocument/hover", params(12, 11),
       {{"contents", {{"value", "```vorn\ndef sq(x) return x * x\n```\nmacro, defined at line 4"}}}}},
      {"hover on nothing", "textDocument/hover", params(4, 0), nullptr},
      {"definition of a call", "textDocument/definition", params(8, 14),
       {{"uri", uri}, {"range", {{"start", at(5, 0)}, {"end", at(5, 4)}}}}},
      {"definition of a local", "textDocument/definition", params(12, 8), {{"range", {{"start", at(11, 2)}, {"end", at(11, 3)}}}}},
      {"references of a local", "textDocument/references", params(11, 2, {{"context", {{"includeDeclaration", true}}}}),
       {{{"range", {{"start", at(11, 2)}}}}, {{"range", {{"start", at(12, 8)}}}}, {{"range", {{"start", at(12, 14)}}}},
        {{"range", {{"start", at(13, 10)}}}}, {{"range", {{"start", at(15, 2)}}}}}},
      {"references of a function without its definition", "textDocument/references",
       params(5, 1, {{"context", {{"includeDeclaration", false}}}}),
       {{{"range", {{"start", at(8, 13)}}}}, {{"range", {{"start", at(11, 6)}}}}, {{"range", {{"start", at(15, 9)}}}}}},
      {"a function's parameter is not main's", "textDocument/references", params(5, 5, {{"context", {{"includeDeclaration", true}}}}),
       {{{"range", {{"start", at(5, 5)}}}}, {{"range", {{"start", at(6, 6)}}}}, {{"range", {{"start", at(8, 9)}}}},
        {{"range", {{"start", at(8, 18)}}}}}},
      {"signature help in a call", "textDocument/signatureHelp", params(15, 19),
       {{"signatures", {{{"label", "sq(x)"}, {"parameters", {{{"label", {3, 4}}}}}}}}, {"activeParameter", 1}}},
      {"signature help in the inner call", "textDocument/signatureHelp", params(15, 14),
       {{"signatures", {{{"label", "fact(n)"}}}}, {"activeParameter", 0}}},
      {"no signature outside a call", "textDocument/signatureHelp", params(13, 5), nullptr},
      {"prepare rename of a keyword's place", "textDocument/prepareRename", params(6, 3), nullptr},
      {"prepare rename of a global", "textDocument/prepareRename", params(0, 1), nullptr},
      {"prepare rename of a function", "textDocument/prepareRename", params(11, 7),
       {{"range", {{"start", at(11, 6)}, {"end", at(11, 10)}}}, {"placeholder", "fact"}}},
      {"rename of a parameter", "textDocument/rename", params(6, 6, {{"newName", "m"}}),
       {{"changes", {{uri, {{{"range", {{"start", at(5, 5)}}}, {"newText", "m"}}, {{"range", {{"start", at(6, 6)}}}},
                            {{"range", {{"start", at(8, 9)}}}}, {{"range", {{"start", at(8, 18)}}}}}}}}}},
  };
  Talk t;
  t.open(uri, program);
  ASSERT_EQ(t.published(uri), std::vector<long>{1});
  for (const Exchange& e : table) {
    const json answer = t.request(e.method, e.params);
    EXPECT_TRUE(contains(e.want, answer["result"])) << e.name << "\n  want " << e.want.dump() << "\n  got  " << answer.dump();
  }
}

TEST(Server, AnAssemblyText) {
  std::ifstream in(fs::path(SOURCE_DIR) / "examples/asm-fact.s", std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string uri = "file:///w/asm-fact.s";
  const json doc = {{"uri", uri}};
  const auto params = [&](int line, int character, json more = json::object()) {
    json p = {{"textDocument", doc}, {"position", at(line, character)}};
    p.update(more);
    return p;
  };
  const Exchange table[] = {
      {"an instruction explained", "textDocument/hover", params(13, 9),
       {{"contents", {{"value", "`100: mov r29 #10000` sets sp to 10000\n\n"}}}, {"range", {{"start", at(13, 8)}, {"end", at(13, 11)}}}}},
      {"a label's address", "textDocument/hover", params(27, 2), {{"contents", {{"value", "```vorn-asm\n:fact\n```\nlabel, address 113, at line 28"}}}}},
      {"a name of the symbol section", "textDocument/hover", params(9, 3),
       {{"contents", {{"value", "```vorn-asm\nsp 29\n```\nname of the symbol section, at line 10"}}}}},
      {"a label used before its line", "textDocument/definition", params(16, 19), {{"range", {{"start", at(27, 1)}, {"end", at(27, 5)}}}}},
      {"a label's references, in any case", "textDocument/references", params(27, 2, {{"context", {{"includeDeclaration", false}}}}),
       {{{"range", {{"start", at(16, 17)}}}}, {{"range", {{"start", at(34, 17)}}}}}},
      {"a directive explains nothing", "textDocument/hover", params(12, 2), nullptr},
  };
  Talk t;
  t.notify("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "vorn-asm"}, {"version", 1}, {"text", read.str()}}}});
  for (const Exchange& e : table) {
    const json answer = t.request(e.method, e.params);
    EXPECT_TRUE(contains(e.want, answer["result"])) << e.name << "\n  want " << e.want.dump() << "\n  got  " << answer.dump();
  }
  const json completion = t.request("textDocument/completion", params(14, 8));
  std::set<std::string> offered;
  for (const json& i : completion["result"]["items"]) offered.insert(i["label"].get<std::string>());
  for (const char* n : {"mov", "jal", ".code", "r31", "fp", "again", "fact", "sp"}) EXPECT_TRUE(offered.count(n)) << n;
  EXPECT_FALSE(offered.count("nop")) << "no statement may use nop";
}

TEST(Server, RenameRefusesANameThatCannotStand) {
  const std::string uri = "file:///w/prog.vn";
  Talk t;
  t.open(uri, program);
  const struct {
    int line, character;
    const char* name;
    const char* why;
  } cases[] = {
      {11, 2, "count", "'count' already names something here"},
      {11, 2, "while", "'while' is a keyword"},
      {11, 2, "2k", "'2k' is no name"},
      {5, 1, "mov", "'mov' is an instruction of the assembler"},
      {5, 1, "retval", "'retval' is a register's name"},
      {5, 1, "Count", "'Count' differs from 'count' only in case"},
      {0, 1, "total", "only a local, a parameter or a function can be renamed"},
  };
  for (const auto& c : cases) {
    const json answer = t.request("textDocument/rename",
                                  {{"textDocument", {{"uri", uri}}}, {"position", at(c.line, c.character)}, {"newName", c.name}});
    EXPECT_EQ(answer["error"]["code"], -32602) << c.name;
    EXPECT_EQ(answer["error"]["message"].get<std::string>().rfind(c.why, 0), 0u) << answer.dump();
  }
}

TEST(Server, SymbolsCompletionAndSemanticTokens) {
  const std::string uri = "file:///w/prog.vn";
  Talk t;
  t.open(uri, program);
  const json doc = {{"textDocument", {{"uri", uri}}}};
  const json symbols = t.request("textDocument/documentSymbol", doc)["result"];
  std::vector<std::string> names;
  for (const json& s : symbols) names.push_back(s["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"count", "table", "N", "sq", "fact", "main"}));
  EXPECT_TRUE(contains(json{{"name", "fact"}, {"kind", 12}, {"range", {{"start", at(5, 0)}, {"end", at(8, 24)}}},
                            {"children", {{{"name", "n"}, {"detail", "parameter in r1"}}}}},
                       symbols[4]))
      << symbols[4].dump();
  EXPECT_TRUE(contains(json{{"name", "N"}, {"kind", 14}, {"detail", "constant 3"}}, symbols[2]));
  EXPECT_EQ(symbols[5]["children"][0]["name"], "k");

  // In main: its local, every global name declared above, the keywords.
  json p = doc;
  p["position"] = at(12, 2);
  std::set<std::string> offered;
  const json completion = t.request("textDocument/completion", p);
  for (const json& i : completion["result"]["items"]) offered.insert(i["label"].get<std::string>());
  for (const char* n : {"k", "count", "table", "N", "sq", "fact", "main", "while", "print", "syscall"}) {
    EXPECT_TRUE(offered.count(n)) << n;
  }
  EXPECT_FALSE(offered.count("n")) << "fact's parameter is not in main's scope";

  // Line 5 "fact(n)": fact a function's declaration, n a parameter's.
  const json data = t.request("textDocument/semanticTokens/full", doc)["result"]["data"];
  ASSERT_GE(data.size(), 5u * 8);
  // count: variable, declaration + static.
  EXPECT_EQ(json(std::vector<json>(data.begin(), data.begin() + 5)), json({0, 0, 5, 2, 1 | 4}));
  std::vector<int> types;
  for (std::size_t k = 0; k < data.size(); k += 5) types.push_back(data[k + 3]);
  EXPECT_EQ(std::count(types.begin(), types.end(), 3), 7) << "fact's n four times a parameter, sq's x three times";
}

TEST(Server, DiagnosticsAtTheNameWithTheHintAndQuickFixes) {
  const std::string uri = "file:///w/typo.vn";
  Talk t("utf-8");
  // The name at fault is after a comment holding non-ASCII text, on the same line as code.
  t.open(uri, "square(x)\n  return x * x\nmain()\n  print(sqare(4), \"é\\n\")\n");
  const json& published = t.out.back();
  ASSERT_EQ(published["method"], "textDocument/publishDiagnostics");
  const json d = published["params"]["diagnostics"];
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_TRUE(contains(json{{"range", {{"start", at(3, 8)}, {"end", at(3, 13)}}}, {"severity", 1}}, d[0])) << d.dump();
  const std::string hint = d[0]["data"]["hint"];
  EXPECT_FALSE(hint.empty());
  EXPECT_EQ(d[0]["relatedInformation"][0]["message"], "help: " + hint);
  const json actions = t.request("textDocument/codeAction",
                                 {{"textDocument", {{"uri", uri}}}, {"range", {{"start", at(3, 0)}, {"end", at(3, 0)}}},
                                  {"context", {{"diagnostics", d}}}})["result"];
  if (hint.find("did you mean") != std::string::npos) {
    ASSERT_FALSE(actions.empty());
    EXPECT_TRUE(contains(json{{"title", "Change to 'square'"}, {"kind", "quickfix"},
                              {"edit", {{"changes", {{uri, {{{"newText", "square"}, {"range", {{"start", at(3, 8)}}}}}}}}}}},
                         actions[0]))
        << actions.dump();
  }
  // A missing ')' is closed where the diagnostic stands.
  const std::string cond = "file:///w/cond.vn";
  t.open(cond, "main()\n  x = 4\n  if (x > 3\n    print(\"big\\n\")\n");
  const json fixes = t.request("textDocument/codeAction", {{"textDocument", {{"uri", cond}}},
                                                           {"range", {{"start", at(2, 0)}, {"end", at(2, 0)}}}})["result"];
  ASSERT_EQ(fixes.size(), 1u) << fixes.dump();
  EXPECT_TRUE(contains(json{{"title", "Insert ')'"},
                            {"edit", {{"changes", {{cond, {{{"newText", ")"}, {"range", {{"start", at(2, 11)}, {"end", at(2, 11)}}}}}}}}}}},
                       fixes[0]))
      << fixes.dump();
}

TEST(Server, PositionsInUtf16AfterNonAsciiText) {
  const std::string uri = "file:///w/u.vn";
  Talk t;  // no encoding offered: UTF-16
  t.open(uri, "main()\n  y = 1\n  print(\"😀é\", y, zz(1))\n");
  const json d = t.out.back()["params"]["diagnostics"];
  ASSERT_EQ(d.size(), 1u) << d.dump();
  // y stands at byte 18 of the line, zz at 21; in UTF-16 units 15 and 18 (😀 is 4 bytes and 2
  // units, é 2 bytes and 1 unit).
  EXPECT_EQ(d[0]["range"], json({{"start", at(2, 18)}, {"end", at(2, 20)}})) << d.dump();
  // The same line in a program that builds, for the names' places.
  const std::string built = "file:///w/built.vn";
  t.open(built, "main()\n  y = 1\n  print(\"😀é\", y, y)\n");
  const json hover = t.request("textDocument/hover", {{"textDocument", {{"uri", built}}}, {"position", at(2, 15)}});
  EXPECT_TRUE(contains(json{{"range", {{"start", at(2, 15)}, {"end", at(2, 16)}}}}, hover["result"])) << hover.dump();
  const json there = t.request("textDocument/definition", {{"textDocument", {{"uri", built}}}, {"position", at(2, 18)}});
  EXPECT_EQ(there["result"]["range"]["start"], at(1, 2));
}

TEST(Server, ChangesAreDebouncedAndApplyInOrder) {
  const std::string uri = "file:///w/d.vn";
  Talk t;
  t.open(uri, "main()\n  x = 1\n");
  t.out.clear();
  // Three edits 50 ms apart, each a range: the diagnostics wait for 200 ms after the last.
  for (long v = 2; v <= 4; ++v) {
    t.notify("textDocument/didChange",
             {{"textDocument", {{"uri", uri}, {"version", v}}},
              {"contentChanges", {{{"range", {{"start", at(1, 6)}, {"end", at(1, 7)}}}, {"text", std::to_string(v)}}}}});
    t.server.tick(t.now);
    t.now += std::chrono::milliseconds(50);
  }
  t.server.tick(t.now + std::chrono::milliseconds(140));
  EXPECT_TRUE(t.published(uri).empty());
  ASSERT_TRUE(t.server.due().has_value());
  t.server.tick(*t.server.due());
  EXPECT_EQ(t.published(uri), std::vector<long>{4});
  EXPECT_FALSE(t.server.due().has_value());
  const json hover = t.request("textDocument/hover", {{"textDocument", {{"uri", uri}}}, {"position", at(1, 2)}});
  EXPECT_NE(hover["result"]["contents"]["value"].get<std::string>().find("local of main"), std::string::npos);
  // A whole text replaces the document; a broken one is told at once it is due.
  t.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 5}}}, {"contentChanges", {{{"text", "main(\n"}}}}});
  t.server.tick(t.now + std::chrono::milliseconds(200));
  EXPECT_EQ(t.published(uri).back(), 5);
  EXPECT_EQ(t.out.back()["params"]["diagnostics"].size(), 1u);
}

TEST(Server, LifeCycleAndMessagesOfTheWrongShape) {
  Talk t;
  const json none = t.request("textDocument/hover", {{"textDocument", {{"uri", "file:///nothing.vn"}}}, {"position", at(0, 0)}});
  EXPECT_TRUE(none["result"].is_null());
  EXPECT_EQ(t.request("no/such", json::object())["error"]["code"], -32601);
  EXPECT_EQ(t.request("textDocument/hover", json::array())["error"]["code"], -32602);
  t.open("file:///w/a.vn", "main()\n");
  EXPECT_TRUE(t.request("textDocument/hover", {{"textDocument", {{"uri", "file:///w/a.vn"}}}, {"position", "x"}}).contains("result"));
  t.out.clear();
  t.server.receive("{not json");
  EXPECT_EQ(t.out.at(0)["error"]["code"], -32700);
  EXPECT_TRUE(t.request("shutdown", nullptr)["result"].is_null());
  EXPECT_EQ(t.request("textDocument/hover", json::object())["error"]["code"], -32600);
  EXPECT_FALSE(t.server.exited());
  t.notify("exit", nullptr);
  EXPECT_TRUE(t.server.exited());
  EXPECT_EQ(t.server.status(), 0);
}

// Every input of the fuzz corpus and every example, as a source and as an assembly text: each
// request at the start of each line, a word in, and past the end, gets an answer.
TEST(Server, EveryInputOfTheCorpusGetsAnswers) {
  std::vector<fs::path> inputs;
  for (const char* dir : {"tests/fuzz/seeds", "examples"}) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(SOURCE_DIR) / dir)) {
      if (e.is_regular_file()) inputs.push_back(e.path());
    }
  }
  ASSERT_GT(inputs.size(), 20u);
  const char* methods[] = {"textDocument/hover", "textDocument/definition", "textDocument/references", "textDocument/completion",
                           "textDocument/signatureHelp", "textDocument/prepareRename", "textDocument/codeAction"};
  std::size_t answered = 0;
  for (const fs::path& file : inputs) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    for (const char* ext : {".vn", ".s"}) {
      Talk t;
      const std::string uri = "file:///corpus/" + file.stem().string() + ext;
      t.open(uri, text);
      const json doc = {{"uri", uri}};
      t.request("textDocument/documentSymbol", {{"textDocument", doc}});
      t.request("textDocument/semanticTokens/full", {{"textDocument", doc}});
      const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
      for (int line = 0; line < std::min(lines, 60); ++line) {
        for (const int character : {0, 3, 500}) {
          for (const char* m : methods) {
            const json p = {{"textDocument", doc}, {"position", at(line, character)},
                            {"range", {{"start", at(line, 0)}, {"end", at(line, character)}}}, {"context", json::object()}};
            const json answer = t.request(m, p);
            ASSERT_TRUE(answer.contains("result") || answer.contains("error")) << file << " " << m;
            ++answered;
          }
        }
      }
      t.request("textDocument/rename", {{"textDocument", doc}, {"position", at(1, 2)}, {"newName", "q"}});
    }
  }
  EXPECT_GT(answered, 1000u);
}

}  // namespace
