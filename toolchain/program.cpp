/*
 * Sorts a file by its extension and takes its text through the stages that kind needs: a source is
 * compiled and assembled, an assembly text only assembled, an object file passed on as it is. Each
 * stage's result stays in the Program, and the first nonzero status ends the build with that stage
 * in failed and object left empty.
 */
#include "program.hpp"

#include "assembler/asmstate.hpp"
#include "assembler/names.hpp"

namespace toolchain {

namespace {

constexpr std::string_view byteordermark = "\xEF\xBB\xBF";

bool endswith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

std::optional<Kind> kindof(std::string_view path) {
  if (endswith(path, ".vn")) return Kind::source;
  if (endswith(path, ".s")) return Kind::assembly;
  if (endswith(path, ".obj")) return Kind::object;
  return std::nullopt;
}

Program build(std::string_view path, Kind kind, std::string_view text, std::optional<std::string_view> driver) {
  Program p;
  p.path = path;
  p.kind = kind;
  p.text = text;
  if (kind == Kind::object) {
    p.object = p.text;
    return p;
  }
  std::string_view assembly = p.text;
  if (kind == Kind::source) {
    if (std::string_view(p.text).substr(0, byteordermark.size()) == byteordermark) {
      p.bom = true;
      p.text.erase(0, byteordermark.size());
    }
    p.compiled = compiletext(p.text, driver);
    if (p.compiled.status != 0) {
      p.failed = Stage::compile;
      return p;
    }
    assembly = p.compiled.text;
  }
  p.assembled = assembletext(assembly);
  if (p.assembled.status != 0) {
    p.failed = Stage::assemble;
    return p;
  }
  p.object = p.assembled.object;
  return p;
}

std::string objectname(std::string_view asmpath) {
  // makenames leaves its results in the global vornax::as, so the name is read from there right
  // after the call.
  vornax::makenames(asmpath);
  return vornax::as.objname;
}

std::string listingname(std::string_view asmpath) {
  vornax::makenames(asmpath);
  return vornax::as.lisname;
}

// The path must end in ".vn", whose length is the 3 taken off: "a/b.vn" gives "a/b.s".
std::string assemblyname(std::string_view srcpath) { return std::string(srcpath.substr(0, srcpath.size() - 3)) + ".s"; }

}  // namespace toolchain
