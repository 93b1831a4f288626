/*
 * Turns a path into a built program and carries out the steps that commands share before a run. A
 * build that stops early still gives a Program, with the stage that stopped it in failed;
 * keepfiles reads that to know which files there are to write, and prepare turns it into a
 * diagnostic and an exit status. When a step here gives nothing or a status other than statusOk,
 * its message has already gone to standard error, so the caller only has to return.
 */
#include "programfile.hpp"

#include <iostream>

#include "assembler/outfile.hpp"
#include "checks.hpp"
#include "clockseed.hpp"
#include "files.hpp"

namespace vorn {

namespace {

// Writes text to path the way vornax writes its files: into a new file beside it, renamed
// over the name, so that a link at the name is replaced and never written through.
bool writebeside(const std::string& path, const std::string& text) {
  std::string temp;
  std::FILE* f = vornax::createbeside(path, temp);
  if (f == nullptr) {
    std::cerr << "vorn: cannot create " << toolchain::shown(path) << "\n";
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closed even after a short write, and checked, since buffered bytes may fail to reach the disk
  // only at the close.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    std::remove(temp.c_str());
    std::cerr << "vorn: cannot write " << toolchain::shown(path) << "\n";
    return false;
  }
  // The name changes hands only after a full write and a good close, so an earlier failure leaves
  // what stood at path.
  if (!vornax::putinplace(temp, path)) {
    std::cerr << "vorn: cannot create " << toolchain::shown(path) << "\n";
    return false;
  }
  return true;
}

}  // namespace

std::optional<toolchain::Program> loadprogram(const std::string& path) {
  const std::optional<toolchain::Kind> kind = toolchain::kindof(path);
  if (!kind) {
    std::cerr << "vorn: " << toolchain::shown(path)
              << ": not a program: its name must end in .vn (a source), .s (assembly text) or .obj (an object file)\n";
    return std::nullopt;
  }
  std::string why;
  const std::optional<std::string> text = toolchain::readwhole(path, why);
  if (!text) {
    std::cerr << "vorn: cannot read " << toolchain::shown(path) << ": " << why << "\n";
    return std::nullopt;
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

int prepare(const toolchain::Program& p, bool werror) {
  const std::vector<toolchain::Diagnostic> found = toolchain::check(p);
  const toolchain::Counts counts = toolchain::count(found);
  report(found);
  if (p.failed == toolchain::Stage::compile) {
    report(toolchain::builddiagnostic(p));
    return statusCompile;
  }
  // Under werror, 0 errors and 2 warnings end with statusCompile; without it the same findings are
  // printed and the program goes on.
  if (counts.errors > 0 || (werror && counts.warnings > 0)) return statusCompile;
  if (p.failed == toolchain::Stage::assemble) {
    report(toolchain::builddiagnostic(p));
    return statusAssemble;
  }
  return statusOk;
}

// Sets status on every path; a program comes back exactly when it is statusOk.
std::optional<toolchain::Program> readyprogram(const std::string& path, bool werror, int& status) {
  std::optional<toolchain::Program> p = loadprogram(path);
  status = p ? prepare(*p, werror) : statusUsage;
  if (status != statusOk) return std::nullopt;
  return p;
}

std::uint64_t seedof(const RunArgs& a, bool quiet) {
  if (a.run.schedule != toolchain::Schedule::random) return a.run.seed;
  // The seeded flag, not the seed's value, tells whether one was given, so 0 can be a seed like
  // another.
  const std::uint64_t seed = a.seeded ? a.run.seed : toolchain::clockseed();
  if (!quiet) std::cerr << "seed " << seed << "\n";
  return seed;
}

int refused(const toolchain::Program& p, const std::string& message) {
  report(toolchain::loaddiagnostic(p, message));
  return statusUsage;
}

void report(const toolchain::Diagnostic& d) { std::cerr << toolchain::render(d); }

void report(const std::vector<toolchain::Diagnostic>& ds) {
  for (const toolchain::Diagnostic& d : ds) report(d);
}

}  // namespace vorn
