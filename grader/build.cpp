#include "build.hpp"

#include <set>

#include "diagnose/checks.hpp"
#include "diagnose/diagnostics.hpp"
#include "build/program.hpp"
#include "text/lines.hpp"

namespace grader {

namespace {

// The first line of a diagnostic: where and what, in plain words, with the stage's message.
std::string headline(const toolchain::Diagnostic& d) { return std::string(toolchain::firstline(toolchain::render(d))); }

// Why the assembler refused a compiled program: an error of the checks names the cause where
// there is one (a name the assembler keeps), else the assembler's diagnostic.
std::string refusal(const toolchain::Program& p) {
  for (const toolchain::Diagnostic& d : toolchain::check(p)) {
    if (d.severity == toolchain::Severity::error) return headline(d);
  }
  return headline(toolchain::builddiagnostic(p));
}

// The functions other than main that both the submission and the test's main define: the
// later definition would take the submission's place silently.
std::string clashes(const toolchain::Program& p) {
  std::set<int> own;
  for (const toolchain::Definition& d : p.compiled.definitions) {
    if (!d.driver) own.insert(d.symbol);
  }
  std::set<std::string> names;
  for (const toolchain::Definition& d : p.compiled.definitions) {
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
  if (!mainsource || kind != toolchain::Kind::source) return buildfortest(path, kind, source, mainsource, 0);
  // The warnings are the submission's own, whatever main a test gives it.
  return buildfortest(path, kind, source, mainsource, warningcount(toolchain::build(path, kind, source)));
}

Built buildfortest(std::string_view path, toolchain::Kind kind, std::string_view source,
                   const std::optional<std::string>& mainsource, int ownwarnings) {
  Built b;
  if (kind != toolchain::Kind::source) {
    if (mainsource) {
      b.program.failed = toolchain::Stage::compile;
      b.message = "a test with 'call' or 'main' needs the submission's source (.vn)";
      return b;
    }
    b.program = toolchain::build(path, kind, source);
    if (b.program.failed == toolchain::Stage::assemble) {
      b.message = "the assembler refuses the submission: " + headline(toolchain::builddiagnostic(b.program));
    }
    return b;
  }
  b.program =
      toolchain::build(path, kind, source, mainsource ? std::optional<std::string_view>(*mainsource) : std::nullopt);
  toolchain::Program& p = b.program;
  b.warnings = mainsource ? ownwarnings : warningcount(p);
  if (p.failed == toolchain::Stage::compile) {
    const bool driver = p.compiled.stop && p.compiled.stop->driver;
    // The test's main is the teacher's text, not the submission's: it keeps compile's words.
    b.message = driver ? "the test's main does not compile with the submission: " +
                             std::string(toolchain::lastline(p.compiled.text))
                       : "the submission does not compile: " + headline(toolchain::builddiagnostic(p));
    return b;
  }
  if (mainsource) {
    if (const std::string names = clashes(p); !names.empty()) {
      p.failed = toolchain::Stage::compile;
      b.message = "the test's main defines " + names + ", which the submission defines too: rename it in the test";
      return b;
    }
  }
  b.globals = p.compiled.globals;
  if (p.failed == toolchain::Stage::assemble) {
    b.message = "the assembler refuses the compiled program: " + refusal(p);
  }
  return b;
}

int warningcount(const toolchain::Program& p) { return toolchain::count(toolchain::check(p)).warnings; }

}  // namespace grader
