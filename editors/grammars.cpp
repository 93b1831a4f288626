// vorn_grammars: writes the editor's TextMate grammars of the language and of the assembly
// from the words the compiler and the assembler know (toolchain/build/language.hpp) and the
// register names, so that a keyword, mnemonic or register added there is coloured without a
// list of the editor's own.
//
//   vorn_grammars OUTDIR   writes OUTDIR/vorn.tmLanguage.json and OUTDIR/vorn-asm.tmLanguage.json
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "build/language.hpp"
#include "run/registers.hpp"
#include "text/files.hpp"
#include "text/joined.hpp"

namespace {

using nlohmann::ordered_json;
using toolchain::joined;

// The scope of a keyword of the language: def declares, the rest steer or do.
// clang-format off
struct KeywordScope {
  std::string_view keyword;
  std::string_view scope;
};
constexpr KeywordScope keywordscopes[] = {
  // keyword    scope
  {"def",       "storage.type.def.vorn"},
  {"print",     "support.function.builtin.vorn"},
  {"syscall",   "support.function.builtin.vorn"},
};
// clang-format on

std::string scopeof(std::string_view keyword) {
  for (const KeywordScope& k : keywordscopes) {
    if (k.keyword == keyword) return std::string(k.scope);
  }
  return "keyword.control.vorn";
}

// The words joined as alternatives of a regular expression (none of them holds a metacharacter
// but the section directives' dot, which is escaped).
std::string alternatives(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) {
    if (!text.empty()) text += '|';
    for (const char c : w) {
      if (c == '.') text += '\\';
      text += c;
    }
  }
  return text;
}

ordered_json match(const std::string& regex, const std::string& scope) { return {{"match", regex}, {"name", scope}}; }

ordered_json sourcegrammar() {
  ordered_json patterns = ordered_json::array();
  patterns.push_back(match("//.*$", "comment.line.double-slash.vorn"));
  patterns.push_back({{"begin", "\""},
                      {"end", "\"|$"},
                      {"name", "string.quoted.double.vorn"},
                      {"patterns", {match("\\\\(?:[0-9]{3}|n|t)", "constant.character.escape.vorn")}}});
  // def NAME( is a macro, def NAME a constant; a name in the first column before ( a function.
  patterns.push_back({{"match", "^(def)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?=\\()"},
                      {"captures", {{"1", {{"name", "storage.type.def.vorn"}}}, {"2", {{"name", "entity.name.function.macro.vorn"}}}}}});
  patterns.push_back({{"match", "^(def)\\s+([A-Za-z_][A-Za-z0-9_]*)"},
                      {"captures", {{"1", {{"name", "storage.type.def.vorn"}}}, {"2", {{"name", "variable.other.constant.vorn"}}}}}});
  for (const std::string& k : toolchain::keywords()) {
    patterns.push_back(match(joined("\\b", k, "\\b"), scopeof(k)));
  }
  patterns.push_back({{"match", "^([A-Za-z_][A-Za-z0-9_]*)\\s*(?=\\()"},
                      {"captures", {{"1", {{"name", "entity.name.function.vorn"}}}}}});
  patterns.push_back({{"match", "\\b([A-Za-z_][A-Za-z0-9_]*)\\s*(?=\\()"},
                      {"captures", {{"1", {{"name", "entity.name.function.call.vorn"}}}}}});
  patterns.push_back(match("\\b[0-9]+\\b", "constant.numeric.decimal.vorn"));
  patterns.push_back(match("&&|\\|\\||==|!=|<=|>=|<<|>>|[-+*/%<>!&=^|]", "keyword.operator.vorn"));
  patterns.push_back(match("[(),;\\[\\]{}]", "punctuation.vorn"));
  patterns.push_back(match("\\b[A-Za-z_][A-Za-z0-9_]*\\b", "variable.other.vorn"));
  return {{"name", "vorn"},
          {"scopeName", "source.vorn"},
          {"fileTypes", {"vn"}},
          {"patterns", patterns}};
}

ordered_json asmgrammar() {
  std::vector<std::string> mnemonics;
  for (const toolchain::MnemonicWords& m : toolchain::mnemonicwords()) mnemonics.push_back(m.name);
  std::vector<std::string> registers;
  for (int r = 0; r < 32; ++r) {
    registers.push_back(joined("r", std::to_string(r)));
    if (toolchain::regname(r) != registers.back()) registers.emplace_back(toolchain::regname(r));  // fp, sp, retval, rads
  }
  // A token is a run of characters other than blanks: each pattern stands between blanks.
  const std::string before = "(?<=^|\\s)";
  const std::string after = "(?=\\s|$)";
  ordered_json patterns = ordered_json::array();
  patterns.push_back(match(joined(before, ";", after, ".*$"), "comment.line.semicolon.vorn-asm"));
  patterns.push_back(match(joined("(?i)", before, "(?:", alternatives(toolchain::sections()), ")", after),
                           "keyword.control.directive.vorn-asm"));
  patterns.push_back({{"match", joined(before, "(:)([^\\s]+)")},
                      {"captures", {{"1", {{"name", "punctuation.definition.label.vorn-asm"}}}, {"2", {{"name", "entity.name.label.vorn-asm"}}}}}});
  patterns.push_back(match(joined("(?i)", before, "(?:", alternatives(mnemonics), ")", after), "keyword.other.mnemonic.vorn-asm"));
  patterns.push_back({{"match", joined(before, "([#@+])")}, {"captures", {{"1", {{"name", "keyword.operator.vorn-asm"}}}}}});
  patterns.push_back(match(joined("(?i)(?<=^|\\s|[#@+])(?:", alternatives(registers), ")", after), "variable.language.register.vorn-asm"));
  patterns.push_back(match(joined("(?<=^|\\s|[#@+])-?[0-9]+", after), "constant.numeric.decimal.vorn-asm"));
  patterns.push_back(match(joined("(?<=^|\\s|[#@+])[^\\s]+"), "variable.other.vorn-asm"));
  return {{"name", "vorn assembly"},
          {"scopeName", "source.vorn-asm"},
          {"fileTypes", {"s"}},
          {"patterns", patterns}};
}

bool write(const std::string& path, const ordered_json& grammar) {
  const toolchain::Result<void> written = toolchain::writebeside(path, grammar.dump(2) + "\n");
  if (!written) std::fprintf(stderr, "vorn_grammars: %s\n", written.error().c_str());
  return static_cast<bool>(written);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorn_grammars OUTDIR\n");
    return 5;
  }
  const std::string dir = argv[1];
  const bool ok = write(dir + "/vorn.tmLanguage.json", sourcegrammar()) && write(dir + "/vorn-asm.tmLanguage.json", asmgrammar());
  return ok ? 0 : 1;
}
