#include "programfile.hpp"

#include <cstdio>
#include <iostream>

#include "diagnose/checks.hpp"
#include "statuses.hpp"
#include "text/files.hpp"

namespace vorn {

namespace {

// Writes text to path as vornax writes its files; says on standard error what failed.
bool writebeside(const std::string& path, const std::string& text) {
  const toolchain::Result<void> written = toolchain::writebeside(path, text);
  if (!written) std::cerr << "vorn: " << toolchain::shown(written.error()) << "\n";
  return static_cast<bool>(written);
}

}  // namespace

Loaded loadprogram(const std::string& path) {
  const std::optional<toolchain::Kind> kind = toolchain::kindof(path);
  if (!kind) {
    std::cerr << "vorn: " << toolchain::shown(path)
              << ": not a program: its name must end in .vn (a source), .s (assembly text) or .obj (an object file)\n";
    return toolchain::Failure{statusUsage};
  }
  const toolchain::Result<std::string> text = toolchain::readwhole(path);
  if (!text) {
    std::cerr << "vorn: cannot read " << toolchain::shown(path) << ": " << text.error() << "\n";
    return toolchain::Failure{statusUsage};
  }
  return toolchain::build(path, *kind, *text);
}

// A source that fails to compile leaves only its .s; a failed assembly leaves the listing but no
// object file. An assembly text is not rewritten, and an object file has nothing to keep.
bool keepfiles(const toolchain::Program& p) {
  bool ok = true;
  std::string asmpath = p.path;
  if (p.kind == toolchain::Kind::source) {
    asmpath = toolchain::assemblyname(p.path);
    ok = writebeside(asmpath, p.compiled.text) && ok;
    if (p.failed == toolchain::Stage::compile) return ok;
  }
  if (p.kind == toolchain::Kind::object) return ok;
  // The write stands left of &&, so it is tried even when an earlier one failed.
  ok = writebeside(toolchain::listingname(asmpath), p.assembled.listing) && ok;
  if (p.failed == toolchain::Stage::none) ok = writebeside(toolchain::objectname(asmpath), p.object) && ok;
  return ok;
}

Status prepare(const toolchain::Program& p, bool werror) {
  const std::vector<toolchain::Diagnostic> found = toolchain::check(p);
  const toolchain::Counts counts = toolchain::count(found);
  report(found);
  if (p.failed == toolchain::Stage::compile) {
    report(toolchain::builddiagnostic(p));
    return statusCompile;
  }
  if (counts.errors > 0 || (werror && counts.warnings > 0)) return statusCompile;
  if (p.failed == toolchain::Stage::assemble) {
    report(toolchain::builddiagnostic(p));
    return statusAssemble;
  }
  return statusOk;
}

Loaded readyprogram(const std::string& path, bool werror) {
  Loaded p = loadprogram(path);
  if (!p) return p;
  if (const Status status = prepare(*p, werror); status != statusOk) return toolchain::Failure{status};
  return p;
}

int refused(const toolchain::Program& p, const std::string& message) {
  report(toolchain::loaddiagnostic(p, message));
  return statusUsage;
}

bool written(std::string_view who) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  std::cerr << who << ": cannot write standard output\n";
  return false;
}

void report(const toolchain::Diagnostic& d) { std::cerr << toolchain::render(d); }

void report(const std::vector<toolchain::Diagnostic>& ds) {
  for (const toolchain::Diagnostic& d : ds) report(d);
}

}  // namespace vorn
