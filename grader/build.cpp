#include "build.hpp"

#include <set>

#include "checks.hpp"
#include "maps.hpp"

namespace grader {

namespace {

// The last line a stage printed, for a message.
std::string lastline(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', end);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return text.substr(from, end - from + 1);
}

// The functions other than main that both the submission and the test's main define: the
// later definition would take the submission's place silently.
std::string clashes(const toolchain::Program& p) {
  std::set<int> own;
  for (const compiler::Definition& d : p.compiled.definitions) {
    if (!d.driver) own.insert(d.symbol);
  }
  std::set<std::string> names;
  for (const compiler::Definition& d : p.compiled.definitions) {
    const std::string name = toolchain::symbolname(p, d.symbol);
    if (d.driver && own.count(d.symbol) && name != "main") names.insert(name);
  }
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}

}  // namespace

Built buildfortest(std::string_view path, toolchain::Kind kind, std::string_view source,
                   const std::optional<std::string>& mainsource) {
  Built b;
  if (kind != toolchain::Kind::source) {
    b.program = toolchain::build(path, kind, source);
    if (mainsource) {
      b.program.failed = toolchain::Stage::compile;
      b.message = "a test with 'call' or 'main' needs the submission's source (.vn)";
    } else if (b.program.failed == toolchain::Stage::assemble) {
      b.message = "the assembler refuses the submission: " + lastline(b.program.assembled.messages);
    }
    return b;
  }
  // The warnings are the submission's own, whatever main a test gives it.
  if (mainsource) b.warnings = warningcount(toolchain::build(path, kind, source));
  b.program = toolchain::build(path, kind, source,
                               mainsource ? std::optional<std::string_view>(*mainsource) : std::nullopt);
  toolchain::Program& p = b.program;
  if (!mainsource) b.warnings = warningcount(p);
  if (p.failed == toolchain::Stage::compile) {
    const bool driver = p.compiled.stop && p.compiled.stop->driver;
    b.message = (driver ? "the test's main does not compile with the submission: " : "the submission does not compile: ") +
                lastline(p.compiled.text);
    return b;
  }
  if (mainsource) {
    if (const std::string names = clashes(p); !names.empty()) {
      p.failed = toolchain::Stage::compile;
      b.message = "the test's main defines " + names + ", which the submission defines too: rename it in the test";
      return b;
    }
  }
  b.globals = globalsof(p);
  if (p.failed == toolchain::Stage::assemble) {
    b.message = "the assembler refuses the compiled program: " + lastline(p.assembled.messages);
  }
  return b;
}

int warningcount(const toolchain::Program& p) { return toolchain::count(toolchain::check(p)).warnings; }

std::vector<Global> globalsof(const toolchain::Program& p) {
  std::vector<Global> out;
  for (const toolchain::Global& g : p.compiled.globals) out.push_back(Global{g.name, g.address, g.words});
  return out;
}

}  // namespace grader
