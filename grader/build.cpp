#include "build.hpp"

#include <set>

#include "build/program.hpp"
#include "text/lines.hpp"
#include "diagnose/checks.hpp"
#include "diagnose/diagnostics.hpp"

namespace grader {

namespace {

// The first line of a diagnostic: where and what, in plain words, with the stage's message.
std::string headline(const toolchain::Diagnostic& d) { return std::string(toolchain::firstline(toolchain::render(d))); }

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

// Whether a main source defines a function of that name: a line that begins with it and "(".
bool defines(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.starts_with(name)) continue;
    line.remove_prefix(name.size());
    const std::size_t k = line.find_first_not_of(" \t");
    if (k != std::string_view::npos && line[k] == '(') return true;
  }
  return false;
}

// Why compile stopped: in the submission, or in the test's main, where an unknown function
// the main source does not define is one the submission lacks.
void compilefailure(Built& b, const std::string& mainsource) {
  const toolchain::Program& p = b.program;
  const toolchain::Diagnostic d = toolchain::builddiagnostic(p);
  const toolchain::CompileStop& stop = *p.compiled.stop;
  if (!stop.driver) {
    b.cause = Cause::compile;
    b.message = "the submission does not compile: " + headline(d);
    return;
  }
  if (stop.message.starts_with("unknown function") && !defines(mainsource, stop.name)) {
    b.cause = Cause::missing;
    b.missing = stop.name;
    b.message = "the submission has no function '" + toolchain::shown(stop.name) + "', which the test's main calls";
    return;
  }
  b.cause = Cause::testmain;
  b.mainline = d.line;
  b.message = "error: " + d.message;
}

// The checks of a program that compiled: its warnings, and the error that keeps it from
// running, with the assembler's refusal when there is one.
void checked(Built& b) {
  const toolchain::Program& p = b.program;
  const toolchain::Diagnostic* error = nullptr;
  const std::vector<toolchain::Diagnostic> found = toolchain::check(p);
  for (const toolchain::Diagnostic& d : found) {
    if (d.severity == toolchain::Severity::warning) {
      b.warnings.push_back(headline(d));
    } else if (error == nullptr) {
      error = &d;
    }
  }
  if (p.failed == toolchain::Stage::assemble) {
    // An error of the checks names the cause where there is one (a name the assembler keeps).
    b.cause = Cause::assemble;
    b.message = "the assembler refuses the compiled program: " +
                headline(error != nullptr ? *error : toolchain::builddiagnostic(p));
  } else if (error != nullptr) {
    b.cause = Cause::checks;
    b.message = "the program has an error of the checks, which vorn run refuses to run: " + headline(*error);
  }
}

}  // namespace

Built buildfortest(std::string_view path, toolchain::Kind kind, std::string_view source,
                   const std::optional<std::string>& mainsource) {
  Built b;
  if (kind != toolchain::Kind::source) {
    if (mainsource) {
      b.program.failed = toolchain::Stage::compile;
      b.cause = Cause::compile;
      b.message = "a test with 'call' or 'main' needs the submission's source (.vn)";
      return b;
    }
    b.program = toolchain::build(path, kind, source);
    if (b.program.failed == toolchain::Stage::assemble) {
      b.cause = Cause::assemble;
      b.message = "the assembler refuses the submission: " + headline(toolchain::builddiagnostic(b.program));
    } else {
      b.index = std::make_shared<const toolchain::CodeIndex>(b.program);
    }
    return b;
  }
  b.program =
      toolchain::build(path, kind, source, mainsource ? std::optional<std::string_view>(*mainsource) : std::nullopt);
  toolchain::Program& p = b.program;
  if (p.failed == toolchain::Stage::compile) {
    compilefailure(b, mainsource.value_or(""));
    return b;
  }
  if (mainsource) {
    if (const std::string names = clashes(p); !names.empty()) {
      p.failed = toolchain::Stage::compile;
      b.cause = Cause::testmain;
      b.message = "the test's main defines " + names + ", which the submission defines too: rename it in the test";
      return b;
    }
  }
  b.globals = p.compiled.globals;
  checked(b);
  if (p.failed == toolchain::Stage::none) b.index = std::make_shared<const toolchain::CodeIndex>(p);
  return b;
}

}  // namespace grader
