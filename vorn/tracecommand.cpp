// vorn trace: runs a program an instruction at a time and prints each step, as a line of
// columns or as a JSON object, then how the run ended, the instructions of each core and
// each function, and the heap the run took. The filters choose the steps shown; the run and
// its summary are always whole.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/bytechars.hpp"
#include "commands.hpp"
#include "build/disassemble.hpp"
#include "text/joined.hpp"
#include "programfile.hpp"
#include "text/quoted.hpp"
#include "run/registers.hpp"
#include "run/tracer.hpp"

namespace vorn {

namespace {

using nlohmann::ordered_json;
using toolchain::joined;
using toolchain::TracedStep;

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

// The instruction's text as `vorn dis` writes it (jump targets by label while the word is
// the object file's), or why there was no word.
std::string instruction(const TracedStep& s, const toolchain::CodeIndex& map) {
  if (s.outside) return joined("; address ", std::to_string(s.record.pc), " is outside memory");
  const std::string_view listed = map.instruction(s.record.pc, s.record.word);
  return listed.empty() ? toolchain::instructiontext(isa::decode(s.record.word)) : std::string(listed);
}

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
  std::snprintf(head, sizeof head, "%6ld %4d %5d  %-22s %5s ", r.number, r.core, r.pc, instruction(s, map).c_str(),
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
std::string outcome(const toolchain::Session& s) {
  switch (s.status()) {
    case toolchain::runStopped: return "every core that ran stopped";
    case toolchain::runFault:
      return joined("error: ", s.fault()->text, " at ", std::to_string(s.fault()->at), " on core ",
                    std::to_string(s.fault()->core));
    case toolchain::runLimit: break;
  }
  return joined("the instruction limit of ", std::to_string(s.options().limit), " ended the run");
}

// How one core's part ended, in words.
std::string coreline(const toolchain::Session& s, int core) {
  const toolchain::CoreReport r = s.core(core);
  const std::string count = joined(std::to_string(r.count), r.count == 1 ? " instruction" : " instructions");
  switch (r.end) {
    case toolchain::CoreEnd::none: return "not started";
    case toolchain::CoreEnd::stopped: return joined("stopped after ", count);
    case toolchain::CoreEnd::limit: return joined("passed the limit after ", count);
    case toolchain::CoreEnd::fault: return joined("ended by the error after ", count);
    case toolchain::CoreEnd::running: return joined("still running after ", count);
  }
  return "";
}

// The name a function's line shows.
std::string functionname(const toolchain::CodeIndex& map, std::size_t f) {
  return f == 0 ? "(outside any function)" : map.names()[f];
}

// The summary after the steps: the end, each core, each function, the heap.
std::string textsummary(const toolchain::Tracer& t) {
  const toolchain::Session& s = t.session();
  const bool both = s.core(1).end != toolchain::CoreEnd::none;
  std::string text = joined("\nend: ", outcome(s), " (status ", std::to_string(s.status()), ")\n");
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

// ---------------------------------------------------------------- JSON

// A name or printed bytes as a JSON string: each byte the character of its number.
ordered_json bytes(std::string_view b) { return toolchain::bytechars(b); }

// One step as a JSON object.
std::string jsonline(const TracedStep& s, const toolchain::Program& p, const toolchain::CodeIndex& map) {
  const toolchain::StepRecord& r = s.record;
  ordered_json j;
  j["step"] = r.number;
  j["core"] = r.core;
  j["pc"] = r.pc;
  j["word"] = r.word;
  j["text"] = instruction(s, map);
  j["line"] = p.kind != toolchain::Kind::object && s.line > 0 ? ordered_json(s.line) : ordered_json(nullptr);
  j["function"] = s.function > 0 ? bytes(map.names()[s.function]) : ordered_json(nullptr);
  ordered_json regs = ordered_json::object();
  for (int k = 1; k < isa::regCount; ++k) {
    const auto u = static_cast<std::size_t>(k);
    if (r.before[u] != r.after[u]) regs[joined("r", std::to_string(k))] = {r.before[u], r.after[u]};
  }
  j["regs"] = std::move(regs);
  ordered_json mem = ordered_json::array();
  if (r.wrote) mem.push_back({r.write.addr, r.write.old, r.write.value});
  j["mem"] = std::move(mem);
  j["out"] = bytes(s.out);
  j["note"] = bytes(s.note);
  return joined(j.dump(), "\n");
}

// The summary object that ends a JSON trace.
std::string jsonsummary(const toolchain::Tracer& t) {
  const toolchain::Session& s = t.session();
  ordered_json sum;
  sum["status"] = s.status();
  sum["outcome"] = outcome(s);
  sum["schedule"] = std::string(toolchain::schedulename(s.options().schedule));
  sum["seed"] =
      s.options().schedule == toolchain::Schedule::random ? ordered_json(s.options().seed) : ordered_json(nullptr);
  sum["limit"] = s.options().limit;
  sum["steps"] = s.steps();
  constexpr const char* ends[] = {"none", "stopped", "limit", "error", "running"};
  ordered_json cores = ordered_json::array();
  for (int c = 0; c < isa::coreCount; ++c) {
    const toolchain::CoreReport r = s.core(c);
    cores.push_back({{"core", c}, {"end", ends[static_cast<int>(r.end)]}, {"count", r.count}});
  }
  sum["cores"] = std::move(cores);
  sum["error"] = s.fault() ? ordered_json{{"core", s.fault()->core}, {"at", s.fault()->at}, {"text", s.fault()->text}}
                           : ordered_json(nullptr);
  ordered_json functions = ordered_json::array();
  for (const auto& c : t.functioncounts()) {
    functions.push_back({{"name", c.function > 0 ? bytes(t.codemap().names()[c.function]) : ordered_json(nullptr)},
                         {"counts", {c.count[0], c.count[1]}}});
  }
  sum["functions"] = std::move(functions);
  sum["heap"] = {{"start", isa::heapStart}, {"words", t.heapused()}};
  return joined(ordered_json{{"summary", std::move(sum)}}.dump(), "\n");
}

// ---------------------------------------------------------------- the command

// The filter the options ask for; a message when one cannot be met.
std::optional<Filter> filterof(const RunArgs& a, const toolchain::Program& p, const toolchain::CodeIndex& map,
                               std::string& error) {
  Filter f{a.core, a.from, a.to, a.at, 0};
  if (a.from && a.to && *a.from > *a.to) {
    error = joined("vorn trace: --from ", std::to_string(*a.from), " comes after --to ", std::to_string(*a.to));
    return std::nullopt;
  }
  if (!a.function) return f;
  if (p.kind == toolchain::Kind::object) {
    error =
        "vorn trace: an object file has no functions; --function takes a source's function or an assembly "
        "text's label";
    return std::nullopt;
  }
  f.function = map.find(*a.function);
  if (f.function == 0) {
    error = joined("vorn trace: ", p.path, " has no function '", *a.function, "'; its ",
                   map.assembly() ? "labels" : "functions", " are:");
    for (std::size_t k = 1; k < map.names().size(); ++k) error += joined(" ", map.names()[k]);
    return std::nullopt;
  }
  return f;
}

// Writes a piece of the trace to standard output.
void emit(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

int tracecommand(const RunArgs& a) {
  int status = statusOk;
  const std::optional<toolchain::Program> ready = readyprogram(a.file, a.werror, status);
  if (!ready) return status;
  const toolchain::Program& p = *ready;
  toolchain::Tracer tracer(p);
  std::string error;
  const std::optional<Filter> filter = filterof(a, p, tracer.codemap(), error);
  if (!filter) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return statusUsage;
  }
  if (const toolchain::Result<void> loaded = tracer.load(); !loaded) return refused(p, loaded.error());
  toolchain::RunOptions options = a.run;
  options.seed = seedof(a, false);
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  tracer.start(options);
  if (!a.json) emit(header);
  TracedStep step;
  while (tracer.step(step)) {
    if (!filter->shows(step)) continue;
    emit(a.json ? jsonline(step, p, tracer.codemap()) : textline(step, tracer.codemap()));
  }
  emit(a.json ? jsonsummary(tracer) : textsummary(tracer));
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "vorn trace: cannot write the trace: %s\n", std::strerror(errno));
    return statusUsage;
  }
  return tracer.session().status();
}

}  // namespace vorn
