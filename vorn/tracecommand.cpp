// vorn trace: runs a program an instruction at a time and prints each step, as a line of
// columns or as a JSON object, then how the run ended, the instructions of each core and
// each function, and the heap the run took. The filters choose the steps shown; the run and
// its summary are always whole.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "build/disassemble.hpp"
#include "commands.hpp"
#include "decimal.hpp"
#include "debug/explain.hpp"
#include "diagnose/diagnostics.hpp"
#include "programfile.hpp"
#include "programoptions.hpp"
#include "run/registers.hpp"
#include "run/tracer.hpp"
#include "run/watch.hpp"
#include "statuses.hpp"
#include "tracejson.hpp"
#include "text/bytechars.hpp"
#include "text/joined.hpp"
#include "text/quoted.hpp"

namespace vorn {

namespace {

using nlohmann::ordered_json;
using toolchain::joined;
using toolchain::TracedStep;

struct TraceArgs : ProgramArgs {
  std::optional<int> core;
  std::optional<long> from, to;
  std::optional<int> at;
  std::optional<std::string> function;
  bool json = false;
  bool explain = false;
};

// The steps a trace shows: those that pass every filter given.
struct Filter {
  std::optional<int> core;
  std::optional<long> from, to;
  std::optional<int> at;
  std::size_t function = 0;  // 0: every function

  // Whether the trace shows the step.
  bool shows(const TracedStep& s) const {
    const toolchain::StepRecord& r = s.record;
    return (!core || r.core == *core) && (!from || r.number >= *from) && (!to || r.number <= *to) &&
           (!at || r.pc == *at) && (function == 0 || s.function == function);
  }
};

// ---------------------------------------------------------------- what a step shows

// A note without its line end.
std::string_view noteline(std::string_view note) {
  if (!note.empty() && note.back() == '\n') note.remove_suffix(1);
  return note;
}

// ---------------------------------------------------------------- the columns

constexpr const char* header = "  step core  addr  instruction             line  changes\n";

// One step as a line: step, core, address, instruction, line, then each register it
// changed, the word it wrote, what it printed and vornsim's own line.
std::string textline(const TracedStep& s, const toolchain::CodeIndex& map) {
  const toolchain::StepRecord& r = s.record;
  const std::string line = s.line > 0 ? std::to_string(s.line) : "-";
  char head[160];
  std::snprintf(head, sizeof head, "%6ld %4d %5d  %-22s %5s ", r.number, r.core, r.pc, toolchain::instructionof(s, map).c_str(),
                line.c_str());
  std::string text = head;
  const auto change = [&text](std::string_view what) {
    text += ' ';
    text += what;
    text += ' ';
  };
  for (int k = 1; k < isa::regCount; ++k) {
    const auto u = static_cast<std::size_t>(k);
    if (r.before[u] == r.after[u]) continue;
    change(joined(toolchain::regname(k), " ", std::to_string(r.before[u]), " -> ", std::to_string(r.after[u])));
  }
  if (r.wrote) {
    change(joined("[", std::to_string(r.write.addr), "] ", std::to_string(r.write.old), " -> ",
                  std::to_string(r.write.value)));
  }
  if (!s.out.empty()) change(joined("prints ", toolchain::quoted(s.out)));
  if (!s.note.empty()) change(noteline(s.note));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += '\n';
  return text;
}

// How the run ended, in words.
std::string outcome(const toolchain::Session& s) { return traceoutcome(s); }

// How one core's part ended, in words.
std::string coreline(const toolchain::Session& s, int core) {
  return toolchain::told(s, core, toolchain::Surface::trace);
}

// The exit status of the traced run.
int statusof(const toolchain::Session& s) { return tracestatus(s); }

// The name a function's line shows, made safe for a terminal as every diagnostic is.
std::string functionname(const toolchain::CodeIndex& map, std::size_t f) {
  return f == 0 ? "(outside any function)" : toolchain::shown(map.names()[f]);
}

// The summary after the steps: the end, each core, each function, the heap.
std::string textsummary(const toolchain::Tracer& t) {
  const toolchain::Session& s = t.session();
  const bool both = s.core(1).end != toolchain::coreNone;
  std::string text = joined("\nend: ", outcome(s), " (status ", std::to_string(statusof(s)), ")\n");
  for (int c = 0; c < isa::coreCount; ++c) text += joined("core ", std::to_string(c), ": ", coreline(s, c), "\n");
  const std::vector<toolchain::FunctionCount> counts = t.functioncounts();
  if (t.codemap().names().size() > 1) {
    std::size_t width = 8;
    for (const auto& c : counts) width = std::max(width, functionname(t.codemap(), c.function).size());
    char row[512];
    std::snprintf(row, sizeof row, "%-*s  %9s%s\n", static_cast<int>(width), "function", "core 0",
                  both ? "     core 1" : "");
    text += row;
    for (const auto& c : counts) {
      std::snprintf(row, sizeof row, "%-*s  %9ld", static_cast<int>(width),
                    functionname(t.codemap(), c.function).c_str(), c.count[0]);
      text += row;
      if (both) {
        std::snprintf(row, sizeof row, "  %9ld", c.count[1]);
        text += row;
      }
      text += "\n";
    }
  }
  const std::int32_t heap = t.heapused();
  text += joined("heap: ", std::to_string(heap), heap == 1 ? " word" : " words", " in use");
  if (heap > 0) {
    text += joined(" (", std::to_string(isa::heapStart), " to ", std::to_string(isa::heapStart + heap - 1), ")");
  }
  text += '\n';
  return text;
}

// ---------------------------------------------------------------- the command

// The filter the options ask for, or the message when one cannot be met.
toolchain::Result<Filter> filterof(const TraceArgs& a, const toolchain::Program& p, const toolchain::CodeIndex& map) {
  Filter f{a.core, a.from, a.to, a.at, 0};
  if (a.from && a.to && *a.from > *a.to) {
    return toolchain::Failure{
        joined("vorn trace: --from ", std::to_string(*a.from), " comes after --to ", std::to_string(*a.to))};
  }
  if (!a.function) return f;
  if (p.kind == toolchain::Kind::object) {
    return toolchain::Failure{
        "vorn trace: an object file has no functions; --function takes a source's function or an assembly "
        "text's label"};
  }
  f.function = map.find(*a.function);
  if (f.function == 0) {
    std::string error =
        joined("vorn trace: ", toolchain::shown(p.path), " has no function '", toolchain::shown(*a.function), "'; its ",
               map.assembly() ? "labels" : "functions", " are:");
    for (std::size_t k = 1; k < map.names().size(); ++k) error += joined(" ", toolchain::shown(map.names()[k]));
    return toolchain::Failure{error};
  }
  return f;
}

// Writes a piece of the trace to standard output.
void emit(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The watch's newest findings, on standard error at their step (after its line, when the
// filters show it): the trace written so far goes out first, so that a terminal shows them in
// order.
void findings(const toolchain::RunWatch& w, std::size_t found) {
  std::fflush(stdout);
  const auto& all = w.findings();
  for (std::size_t k = all.size() - found; k < all.size(); ++k) {
    report(w.diagnostic(all[k], toolchain::Severity::warning));
  }
}

// The traced run: each step the filters let through, then the summary.
int trace(const TraceArgs& a) {
  const Loaded ready = readyprogram(a.file, a.werror);
  if (!ready) return ready.error();
  const toolchain::Program& p = *ready;
  toolchain::Tracer tracer(p);
  const toolchain::Result<Filter> filter = filterof(a, p, tracer.codemap());
  if (!filter) {
    std::fprintf(stderr, "%s\n", filter.error().c_str());
    return statusUsage;
  }
  if (const toolchain::Result<void> loaded = tracer.load(); !loaded) return refused(p, loaded.error());
  toolchain::RunOptions options = a.run;
  options.seed = seedof(a, false);
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  tracer.start(options);
  if (!a.json) emit(a.explain ? joined(std::string_view(header).substr(0, std::strlen(header) - 1), "  ; what it did\n") : header);
  std::optional<toolchain::RunWatch> watch;
  if (!a.nowatch) watch.emplace(p, tracer.codemap());
  TracedStep step;
  while (tracer.step(step)) {
    const std::size_t found = watch ? watch->observe(step.record, tracer.session()) : 0;
    if (!filter->shows(step)) {
      if (found != 0) findings(*watch, found);
      continue;
    }
    const std::string explained = a.explain ? toolchain::explainstep(p, tracer.codemap(), step.record) : "";
    if (a.json) {
      ordered_json j = stepjson(step, p, tracer.codemap());
      if (a.explain) j["explain"] = explained;
      emit(joined(j.dump(), "\n"));
    } else {
      std::string line = textline(step, tracer.codemap());
      if (a.explain) line.insert(line.size() - 1, joined("  ; ", explained));
      emit(line);
    }
    if (found != 0) findings(*watch, found);
  }
  emit(a.json ? joined(ordered_json{{"summary", summaryjson(tracer)}}.dump(), "\n") : textsummary(tracer));
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "vorn trace: cannot write the trace: %s\n", std::strerror(errno));
    return statusUsage;
  }
  return statusof(tracer.session());
}

}  // namespace

Runner tracecommand(CLI::App& app) {
  auto a = std::make_shared<TraceArgs>();
  CLI::App* cmd = app.add_subcommand("trace", "run a program and show every instruction it executes");
  runoptions(cmd, *a);
  constexpr auto most = static_cast<std::uint64_t>(INT32_MAX);
  cmd->add_option("--core", a->core, "only the steps of this core (0 or 1)")->transform(decimal(0, 1));
  cmd->add_option("--from", a->from, "only steps from this one on (the first step is 1)")
      ->transform(decimal(0, LONG_MAX, false));
  cmd->add_option("--to", a->to, "only steps up to this one")->transform(decimal(0, LONG_MAX, false));
  cmd->add_option("--at", a->at, "only the instructions at this address")->transform(decimal(0, most, false));
  cmd->add_option("--function", a->function, "only the instructions of this function (or label)");
  cmd->add_flag("--json", a->json, "one JSON object per line instead of columns");
  watchoption(cmd, *a);
  cmd->add_flag("--explain", a->explain,
                "say what each instruction did, with its values (a last column; the key explain in --json)");
  cmd->footer("\n" + statushelp("trace") +
              "\nExamples:\n  vorn trace prog.vn --function main\n"
              "  vorn trace racy.vn --schedule random --seed 17 --json\n");
  return [a] { return trace(*a); };
}

}  // namespace vorn
