// studio_vorn: the commands of vorn that the browser tests hold the page against, on the
// same toolchain library as the page, until vorn's own run, trace and dis are in the build.
// Their command lines are vorn's, so that the tests can switch to vorn by its path alone:
//
//   studio_vorn run FILE [--limit N] [--schedule alternate|random] [--seed S] --raw
//       what vornsim prints for the run: the program's output and the machine's lines
//   studio_vorn trace FILE --json [--to N] [--limit N] [--schedule ...] [--seed S]
//       one JSON object per executed instruction: step, core, pc, text, line, regs (each
//       register it changed: [old, new]), mem ({addr, old, new} or null), out
//   studio_vorn dis FILE
//       the assembly text of an object file
//
// The exit status is vorn's: 1 compile, 2 assemble, 3 a run-time error, 4 the limit, 5 usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "disassemble.hpp"
#include "maps.hpp"
#include "outbuffer.hpp"
#include "program.hpp"
#include "session.hpp"

namespace {

struct Args {
  std::string command, file;
  toolchain::RunOptions run;
  long to = -1;  // the last step traced; -1: all
};

// Reads the command line; nothing when it is not one of the two forms.
std::optional<Args> parse(const std::vector<std::string_view>& argv) {
  if (argv.size() < 2 || (argv[0] != "run" && argv[0] != "trace" && argv[0] != "dis")) return std::nullopt;
  Args a{std::string(argv[0]), std::string(argv[1]), {}, -1};
  for (std::size_t k = 2; k < argv.size(); ++k) {
    const std::string_view opt = argv[k];
    if (opt == "--raw" || opt == "--json") continue;
    if (k + 1 >= argv.size()) return std::nullopt;
    const std::string value(argv[++k]);
    if (opt == "--limit") {
      a.run.limit = std::stoi(value);
    } else if (opt == "--seed") {
      a.run.seed = std::stoull(value);
    } else if (opt == "--to") {
      a.to = std::stol(value);
    } else if (opt == "--schedule") {
      const std::optional<toolchain::Schedule> s = toolchain::schedulenamed(value);
      if (!s) return std::nullopt;
      a.run.schedule = *s;
    } else {
      return std::nullopt;
    }
  }
  return a;
}

// A file's bytes, or nothing when it cannot be read.
std::optional<std::string> readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One step as a JSON line.
std::string stepjson(const toolchain::Program& p, const toolchain::StepRecord& r, const std::string& out) {
  nlohmann::json regs = nlohmann::json::object();
  for (std::size_t k = 1; k < r.before.size(); ++k) {
    std::string name = "r";  // appended, not added: a sum of strings trips a false alarm of g++ 12
    name += std::to_string(k);
    if (r.before[k] != r.after[k]) regs[name] = {r.before[k], r.after[k]};
  }
  nlohmann::json mem = nullptr;
  if (r.wrote) mem = {{"addr", r.write.addr}, {"old", r.write.old}, {"new", r.write.value}};
  const int line = p.kind == toolchain::Kind::source ? toolchain::sourceof(p, r.pc).place.line : toolchain::asmline(p, r.pc);
  const nlohmann::json j{{"step", r.number}, {"core", r.core}, {"pc", r.pc},
                         {"text", toolchain::instructiontext(isa::decode(r.word))}, {"line", line},
                         {"regs", regs}, {"mem", mem}, {"out", out}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Runs the built program as the command asks; gives the exit status.
int runprogram(const Args& a, const toolchain::Program& p) {
  toolchain::OutBuffer out;
  // A run prints as vornsim does, the machine's lines among the output; a trace's steps
  // carry the program's output only.
  const bool run = a.command == "run";
  toolchain::Session s(run ? stdout : out.file(), run ? stdout : stderr);
  if (const std::optional<std::string> refused = s.load(p.object)) return 5;
  s.start(a.run);
  if (run) {
    s.finish();
  } else {
    toolchain::StepRecord r;
    while ((a.to < 0 || s.steps() < a.to) && s.step(&r)) {
      std::printf("%s\n", stepjson(p, r, out.text()).c_str());
      out.clear();
    }
  }
  return s.status();
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Args> a = parse(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!a) {
    std::fprintf(stderr, "usage: studio_vorn run|trace|dis FILE [--limit N] [--schedule S] [--seed S] [--to N]\n");
    return 5;
  }
  const std::optional<std::string> text = readfile(a->file);
  const std::optional<toolchain::Kind> kind = toolchain::kindof(a->file);
  if (!text || !kind) return 5;
  if (a->command == "dis") {
    const toolchain::Disassembly d = toolchain::disassemble(*text);
    std::fputs(d.error.empty() ? d.text.c_str() : d.error.c_str(), stdout);
    return d.error.empty() ? 0 : 5;
  }
  const toolchain::Program p = toolchain::build(a->file, *kind, *text);
  if (p.failed == toolchain::Stage::compile) return 1;
  if (p.failed == toolchain::Stage::assemble) return 2;
  return runprogram(*a, p);
}
