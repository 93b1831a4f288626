#include "tracejson.hpp"

#include "build/disassemble.hpp"
#include "isa.hpp"
#include "run/outcomes.hpp"
#include "text/bytechars.hpp"
#include "text/joined.hpp"

namespace vorn {

namespace {

using nlohmann::ordered_json;
using toolchain::joined;

// A name or printed bytes as a JSON string: each byte the character of its number.
ordered_json bytes(std::string_view b) { return toolchain::bytechars(b); }

}  // namespace

int tracestatus(const toolchain::Session& s) { return toolchain::exitstatus(s.status(), toolchain::Ender::trace); }

std::string traceoutcome(const toolchain::Session& s) { return toolchain::told(s, toolchain::Surface::trace); }

ordered_json stepjson(const toolchain::TracedStep& s, const toolchain::Program& p, const toolchain::CodeIndex& map) {
  const toolchain::StepRecord& r = s.record;
  ordered_json j;
  j["step"] = r.number;
  j["core"] = r.core;
  j["pc"] = r.pc;
  j["word"] = r.word;
  j["text"] = toolchain::instructionof(s, map);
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
  return j;
}

ordered_json summaryjson(const toolchain::Tracer& t) {
  const toolchain::Session& s = t.session();
  ordered_json sum;
  sum["status"] = tracestatus(s);
  sum["outcome"] = traceoutcome(s);
  sum["schedule"] = toolchain::scheduletext(s.options().schedule, s.options().replay);
  sum["seed"] =
      s.options().schedule == toolchain::Schedule::random ? ordered_json(s.options().seed) : ordered_json(nullptr);
  sum["limit"] = s.options().limit;
  sum["steps"] = s.steps();
  ordered_json cores = ordered_json::array();
  for (int c = 0; c < isa::coreCount; ++c) {
    const toolchain::CoreReport r = s.core(c);
    cores.push_back({{"core", c}, {"end", std::string(toolchain::outcomerow(r.end).name)}, {"count", r.count}});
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
  return sum;
}

}  // namespace vorn
