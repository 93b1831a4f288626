// The studio's binding: the one layer between the page and the toolchain library, compiled
// with it to WebAssembly. It only turns the page's calls into the toolchain's and the
// toolchain's answers into JSON: the program is built by toolchain::build and indexed by
// toolchain::CodeIndex, the machine is driven by the debugger engine (toolchain::Debugger),
// errors come from toolchain's diagnostics. The page calls these functions through embind;
// each takes and gives plain values or JSON text. web/README.md describes every call and field.
//
//   facts()                    the machine's and the languages' facts, for the page's tables
//   build(name, text)          compile (.vn), assemble (.s) or take (.obj) a program, load it
//   reset(options)             reload it: {"limit": N, "schedule": "random", "seed": "S"}, or "replay:0:12,1:3"
//   step(count)                count instructions, as the schedule picks the cores
//   stepLine(core, breaks)     to the next statement of the core, into calls
//   stepOver(core, breaks)     to the next statement of the core's function or its caller
//   stepOut(core, breaks)      until the core's function returns to its caller
//   run(maxSteps, breaks)      up to maxSteps instructions, stopping where a core reaches a breakpoint
//   state()                    the machine as it stands
//   stepBack(core)             undo the run's last instruction (core -1) or the core's last one
//   backLine(core)             back to where a step into would have stopped before
//   reverseContinue(breaks)    back to the last step at which a core reached a breakpoint, or the start
//   gotoStep(n)                the run as it stood after n steps
//   frames(core)               the core's frame chain, innermost first, with the locals by name
//   memory(from, count)        words of memory
//   timeline(buckets)          the run's steps in buckets: what each core ran, its writes
//   who(target)                who wrote a memory word, a global, a register or a local, and its values
//   explain(address)           what the instruction at an address does, with a step's values
//   explainLine(line)          what a line of the source became
#include <emscripten/bind.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "build/codeindex.hpp"
#include "build/disassemble.hpp"
#include "build/language.hpp"
#include "build/program.hpp"
#include "debug/engine.hpp"
#include "debug/explain.hpp"
#include "debug/names.hpp"
#include "diagnose/checks.hpp"
#include "explore/story.hpp"
#include "diagnose/diagnostics.hpp"
#include "isa.hpp"
#include "run/outcomes.hpp"
#include "run/registers.hpp"
#include "text/bytechars.hpp"
#include "text/lines.hpp"

namespace studio {

using nlohmann::json;
using toolchain::Kind;
using toolchain::Program;

// A result as the page receives it. Every text in it is valid UTF-8; should one not be, its
// bad bytes become U+FFFD rather than ending the module with an exception.
std::string reply(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// An error as the page receives it.
std::string error(const std::string& text) { return json{{"error", text}}.dump(); }

// A text without its last line: what compile wrote before its message.
std::string_view beforelastline(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t feed = text.rfind('\n');
  return feed == std::string_view::npos ? std::string_view() : text.substr(0, feed + 1);
}

// ---------------------------------------------------------------- how a run stands

// The page's words for an outcome, from the table of outcomes; {other} names the other core.
std::string studiowords(toolchain::Outcome o, int core = 0) {
  toolchain::Told t;
  t.core = core;
  return toolchain::told(o, toolchain::Surface::studio, t);
}

// ---------------------------------------------------------------- facts

// What a run prints that the page is given: the first bytes, up to this many; the page says
// when a run printed more.
constexpr std::size_t outputKept = 1 << 20;

// A scope of the table of outcomes as the page receives it.
const char* scopename(toolchain::Scope s) {
  return s == toolchain::Scope::core ? "core" : s == toolchain::Scope::run ? "run" : "live";
}

// What the page shows of the machine and the languages, from the tables they are defined in.
std::string facts() {
  json registers = json::array();
  json numbered = json::array();  // r0 to r31, as the assembler reads each register by number
  for (int r = 0; r < isa::regCount; ++r) {
    registers.push_back(std::string(toolchain::regname(r)));
    numbered.push_back("r" + std::to_string(r));
  }
  json mnemonics = json::array();
  for (const toolchain::MnemonicWords& m : toolchain::mnemonicwords()) {
    json operands = json::array();
    for (const toolchain::Operand o : m.operands) operands.push_back(toolchain::operandword(o));
    mnemonics.push_back(json{{"name", m.name}, {"operands", operands}, {"statement", m.statement}});
  }
  json aliases = json::array();
  for (const isa::RegisterAlias& a : isa::aliases) aliases.push_back(json{{"name", a.name}, {"number", a.number}});
  json words = json::array();
  for (const toolchain::OutcomeRow& r : toolchain::outcometable()) {
    words.push_back(json{{"scope", scopename(r.scope)}, {"key", r.name}, {"words", r.studio}});
  }
  return reply(json{{"memorySize", isa::memSize},
                    {"registerCount", isa::regCount},
                    {"coreCount", isa::coreCount},
                    {"codeStart", isa::codeStart},
                    {"dataStart", isa::dataStart},
                    {"stackStart", isa::stackStart},
                    {"frameStart", isa::frameStart},
                    {"heapStart", isa::heapStart},
                    {"heapLimit", isa::heapLimit},
                    {"coreOneStart", isa::coreOneStart},
                    {"objectMagic", isa::objMagic},
                    {"defaultLimit", toolchain::defaultLimit},
                    {"largestLimit", toolchain::largestLimit},
                    {"registers", registers},
                    {"registerNumbers", numbered},
                    {"aliases", aliases},
                    {"mnemonics", mnemonics},
                    {"sections", toolchain::sections()},
                    {"keywords", toolchain::keywords()},
                    {"blockKeywords", toolchain::blockkeywords()},
                    {"outputKept", outputKept},
                    {"standings", words},
                    {"traps", json{{"stop", isa::trapSTOP},
                                   {"printNumber", isa::trapPRINTNUM},
                                   {"printChar", isa::trapPRINTCHAR},
                                   {"printString", isa::trapPRINTSTR},
                                   {"alloc", isa::trapALLOC},
                                   {"startCore", isa::trapSTARTCORE}}}});
}

// ---------------------------------------------------------------- diagnostics

// A column of the toolchain's (the byte from 1; 0 for none) as the editor counts it: UTF-16
// code units from 0, so that a letter of two or more bytes counts one (or two, beyond U+FFFF).
std::size_t editorcolumn(std::string_view line, std::size_t column) {
  std::size_t units = 0;
  for (std::size_t k = 0; k + 1 < column && k < line.size(); ++k) {
    const auto b = static_cast<unsigned char>(line[k]);
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;  // a sequence's first byte
  }
  return units;
}

// A diagnostic of the toolchain as the page receives it: where it stands in the program
// (and, for an assembly message about compiled code, in the assembly), its words, and its
// text as vorn prints it, with the line the stage itself printed. The toolchain's words are
// UTF-8 already (it shows other bytes as \xHH); the stage's line is bytes, one character each.
json tojson(const toolchain::Diagnostic& d, const char* stage, std::string_view printed) {
  return json{{"stage", stage},
              {"line", d.line},
              {"column", editorcolumn(d.source, d.column)},
              {"message", d.message},
              {"hint", d.hint},
              {"notes", d.notes},
              {"asmLine", d.asmline},
              {"text", toolchain::render(d)},
              {"printed", toolchain::bytechars(printed)}};
}

// The diagnostic of a build that stopped in compile or vornax. An assembly message about a
// compiled program is shown in the assembly too: at its token, which vornax names in upper case.
json failure(const Program& p) {
  const toolchain::Diagnostic d = toolchain::builddiagnostic(p);
  if (p.failed == toolchain::Stage::compile) return tojson(d, "compile", toolchain::lastline(p.compiled.text));
  const std::string_view messages = p.assembled.messages;
  json j = tojson(d, "assemble", messages.substr(0, messages.find_last_not_of('\n') + 1));
  if (d.asmline != 0 && p.assembled.stop) {
    const std::string line = toolchain::textline(p.compiled.text, d.asmline);
    j["asmColumn"] = editorcolumn(line, toolchain::tokencolumn(line, p.assembled.stop->token));
  }
  return j;
}

// ---------------------------------------------------------------- the state between calls

// The program last built and the engine that runs it, with the options of the next reset and
// how much of what the run printed the page has been given.
struct State {
  std::unique_ptr<toolchain::Debugger> debugger;
  toolchain::RunOptions options;
  bool loaded = false;
  std::size_t output = 0, notes = 0, transcript = 0;  // bytes of each handed over
  long steps = 0;                                      // executed by the current call
  std::optional<json> story;                           // the replay schedule's story, once told
};

State state;

// How the run stands: a live outcome while it can go on, how it ended once it has.
toolchain::Outcome runoutcome() {
  if (!state.debugger || !state.loaded) return toolchain::liveNone;
  const toolchain::Debugger& d = *state.debugger;
  switch (d.state()) {
    case toolchain::RunState::empty: return toolchain::liveNone;
    case toolchain::RunState::ready: return toolchain::liveReady;
    case toolchain::RunState::paused: return toolchain::livePaused;
    case toolchain::RunState::breakpoint: return toolchain::liveBreakpoint;
    case toolchain::RunState::ended: break;
  }
  return d.session().status();
}

// How core n stands in the run: once the run has ended, how its part ended; before, a core
// that has stopped stays stopped, one that never ran was never started, and one still active
// takes the run's standing (at a breakpoint, only the core that reached it).
toolchain::Outcome coreoutcome(int n, toolchain::Outcome run) {
  const toolchain::Session& s = state.debugger->session();
  if (toolchain::outcomerow(run).scope == toolchain::Scope::run) return s.core(n).end;
  const toolchain::CoreState c = s.cpu(n);
  if (run == toolchain::liveNone || !c.active) return c.icount > 0 ? toolchain::coreStopped : toolchain::coreNone;
  if (run == toolchain::liveBreakpoint && state.debugger->laststop().core != n) return toolchain::livePaused;
  return run;
}

// The registers a step changed.
std::vector<int> changedby(const toolchain::StepRecord& r) {
  std::vector<int> changed;
  for (std::size_t k = 0; k < r.before.size(); ++k) {
    if (r.before[k] != r.after[k]) changed.push_back(static_cast<int>(k));
  }
  return changed;
}

// One core as the page receives it.
json corejson(int n, toolchain::Outcome run) {
  const toolchain::Debugger& d = *state.debugger;
  const toolchain::CodeIndex& index = d.index();
  const toolchain::CoreState c = d.session().cpu(n);
  const auto& last = d.last(n);
  json write = nullptr;
  if (last && last->wrote) {
    write = json{{"address", last->write.addr}, {"old", last->write.old}, {"value", last->write.value}};
  }
  const bool inmemory = c.pc >= 0 && c.pc < isa::memSize;
  const toolchain::Outcome standing = coreoutcome(n, run);
  return json{{"pc", c.pc},
              {"active", c.active},
              {"icount", c.icount},
              {"regs", c.reg},
              {"standing", toolchain::outcomerow(standing).name},
              {"words", studiowords(standing, n)},
              {"changed", last ? changedby(*last) : std::vector<int>{}},
              {"write", write},
              {"next", inmemory ? toolchain::instructiontext(isa::decode(d.session().word(c.pc))) : ""},
              {"function", index.functionat(c.pc)},
              {"asmLine", index.codeline(c.pc)},
              {"sourceLine", index.line(c.pc)},
              {"lastPc", last ? last->pc : -1},
              {"lastAsmLine", last ? index.codeline(last->pc) : 0},
              {"lastSourceLine", last ? index.line(last->pc) : 0}};
}

// The machine as it stands, with what was printed since the last call, which it hands over;
// when the run went back to before some of what the page was given, all it printed up to
// where it stands, marked `rewound`.
std::string statejson() {
  const toolchain::Outcome run = runoutcome();
  json st{{"outcome", toolchain::outcomerow(run).name},
          {"words", studiowords(run)},
          {"steps", state.steps},
          {"step", 0},
          {"furthest", 0},
          {"nextCore", -1},
          {"kept", 0},
          {"rewound", false},
          {"cores", json::array()},
          {"output", ""},
          {"notes", ""},
          {"transcript", ""},
          {"heap", 0},
          {"limit", state.options.limit},
          {"schedule", toolchain::scheduletext(state.options.schedule, state.options.replay)},
          {"seed", std::to_string(state.options.seed)},
          {"last", nullptr},
          {"fault", nullptr},
          {"findings", json::array()},
          {"breakpoint", nullptr},
          {"printed", 0},
          {"cut", false}};
  state.steps = 0;
  if (!state.debugger) return reply(st);
  const toolchain::Debugger& d = *state.debugger;
  const toolchain::Session& s = d.session();
  st["cores"] = json::array({corejson(0, run), corejson(1, run)});
  const toolchain::Printed printed = s.printed();
  if (printed.output.size() < state.output || printed.notes.size() < state.notes ||
      printed.transcript.size() < state.transcript) {
    state.output = state.notes = state.transcript = 0;
    st["rewound"] = true;
  }
  const auto since = [](std::string_view text, std::size_t& given) {
    const std::string_view fresh = text.substr(std::min(given, text.size()));
    given = text.size();
    return toolchain::bytechars(fresh);
  };
  st["output"] = since(printed.output, state.output);
  st["notes"] = since(printed.notes, state.notes);
  st["transcript"] = since(printed.transcript, state.transcript);
  // The transcript holds the output and the machine's few lines; it falls short of them when
  // the run printed more than is kept.
  st["printed"] = printed.written;
  st["cut"] = printed.transcript.size() < printed.written + printed.notes.size();
  st["heap"] = s.heapptr();
  st["step"] = s.steps();
  st["furthest"] = std::max(s.steps(), d.history().furthest());
  st["nextCore"] = s.ended() ? -1 : s.peek();
  st["kept"] = d.history().bytes();
  if (d.latest() >= 0) {
    const toolchain::StepRecord& r = *d.last(d.latest());
    st["last"] = json{{"core", r.core}, {"pc", r.pc}, {"number", r.number}};
  }
  if (const toolchain::Fault* f = s.fault()) {
    const toolchain::Diagnostic diag = toolchain::faultdiagnostic(d.program(), s);
    st["fault"] = json{{"message", f->text},
                       {"address", f->at},
                       {"core", f->core},
                       {"asmLine", d.index().codeline(f->at)},
                       {"sourceLine", d.program().kind == Kind::object ? 0 : diag.line},
                       {"diagnostic", tojson(diag, "run", f->text + " at " + std::to_string(f->at))}};
  }
  // What the watch of the run has found up to the step it stands at, as warnings.
  for (const toolchain::WatchFinding& w : d.runwatch().findings()) {
    st["findings"].push_back(tojson(d.runwatch().diagnostic(w, toolchain::Severity::warning), "watch", ""));
    st["findings"].back()["severity"] = "warning";
  }
  const toolchain::Stop& stop = d.laststop();
  if (d.state() == toolchain::RunState::breakpoint && stop.core >= 0) {
    st["breakpoint"] = json{{"core", stop.core}, {"address", s.cpu(stop.core).pc}};
  }
  return reply(st);
}

// Whether the machine can run instructions now.
bool canrun() {
  return state.debugger && state.loaded && state.debugger->state() != toolchain::RunState::ended;
}

// The page's breakpoints, {"addresses": [...], "lines": [...]}, set in the engine in place of
// the ones before: code addresses, and lines of the program's own text.
void setbreaks(const std::string& text) {
  toolchain::Debugger& d = *state.debugger;
  d.clearbreaks();
  const json b = json::parse(text, nullptr, false);
  if (!b.is_object()) return;
  for (const json& a : b.value("addresses", json::array())) {
    if (a.is_number_integer() && a.get<long>() >= 0 && a.get<long>() < isa::memSize) {
      d.addbreak(toolchain::BreakKind::address, static_cast<std::int32_t>(a.get<long>()));
    }
  }
  for (const json& l : b.value("lines", json::array())) {
    if (l.is_number_integer() && l.get<long>() > 0 && l.get<long>() < 1000000000L) {
      d.addbreak(toolchain::BreakKind::line, static_cast<std::int32_t>(l.get<long>()));
    }
  }
}

// Starts the built program afresh: nothing, or vornsim's refusal.
toolchain::Result<void> startrun() {
  state.output = state.notes = state.transcript = 0;
  state.steps = 0;
  state.story.reset();
  toolchain::Result<void> started = state.debugger->start(state.options);
  state.loaded = static_cast<bool>(started);
  return started;
}

// ---------------------------------------------------------------- the calls

// A kind as the page receives it.
const char* kindname(Kind k) { return k == Kind::source ? "source" : k == Kind::assembly ? "assembly" : "object"; }

// The names of the files built from a program's, as compile and vornax name them: its
// assembly text (a source's), its object file and its listing.
json builtnames(const std::string& name, Kind kind) {
  if (kind == Kind::object) return json{{"object", name}};
  const std::string source = toolchain::kindof(name) == kind ? name : name + (kind == Kind::source ? ".vn" : ".s");
  const std::string assembly = kind == Kind::source ? toolchain::assemblyname(source) : source;
  return json{{"assembly", assembly}, {"object", toolchain::objectname(assembly)}, {"listing", toolchain::listingname(assembly)}};
}

// Builds a program named by its kind's file extension (a source without one), and loads it
// into a fresh machine when every stage succeeds.
std::string build(const std::string& name, const std::string& text) {
  const Kind kind = toolchain::kindof(name).value_or(toolchain::kindoftext(text));
  Program p = toolchain::build(name, kind, text);
  state.debugger.reset();
  state.loaded = false;
  json result{{"kind", kindname(kind)},
              {"textKind", kindname(toolchain::kindoftext(text))},
              {"names", builtnames(name, kind)},
              {"ok", false},
              {"assembly", ""},
              {"listing", toolchain::bytechars(p.assembled.listing)},
              {"object", toolchain::bytechars(p.object)},
              {"diagnostics", json::array()},
              {"addresses", json::array()},
              {"listingLines", json::array()},
              {"listingAddresses", json::array()},
              {"sourceLines", nullptr},
              {"warnings", json::array()},
              {"globals", json::array()}};
  if (p.failed != toolchain::Stage::none) {
    const std::string_view assembly = p.failed == toolchain::Stage::compile ? beforelastline(p.compiled.text)
                                      : p.kind == Kind::source              ? std::string_view(p.compiled.text)
                                                                            : std::string_view(p.text);
    result["assembly"] = toolchain::bytechars(assembly);
    result["diagnostics"].push_back(failure(p));
    return reply(result);
  }
  json warnings = json::array();
  if (kind == Kind::source) {
    for (const toolchain::Diagnostic& d : toolchain::check(p)) {
      const bool error = d.severity == toolchain::Severity::error;
      warnings.push_back(tojson(d, "check", ""));
      warnings.back()["severity"] = error ? "error" : "warning";
    }
  }
  result["warnings"] = warnings;
  state.debugger = std::make_unique<toolchain::Debugger>(std::move(p), outputKept);
  const toolchain::Debugger& d = *state.debugger;
  if (const toolchain::Result<void> started = startrun(); !started) {
    const std::string_view message = toolchain::lastline(started.error());
    result["diagnostics"].push_back(tojson(toolchain::loaddiagnostic(d.program(), message), "load", message));
    state.output = state.notes = state.transcript = d.session().printed().transcript.size();
    return reply(result);
  }
  const toolchain::CodeIndex& index = d.index();
  json addresses = json::array();
  for (std::size_t k = 0; k < index.size(); ++k) {
    const std::int32_t a = index.codestart() + static_cast<std::int32_t>(k);
    addresses.push_back(json::array({a, index.codeline(a)}));
  }
  result["ok"] = true;
  result["assembly"] = toolchain::bytechars(index.codetext());
  result["addresses"] = addresses;
  if (d.program().kind != Kind::object) {
    // The listing's lines by the code pane's line each lists, and by the address each shows.
    result["listingLines"] = index.listinglines();
    result["listingAddresses"] = index.listingaddresses();
    result["sourceLines"] = index.codesource();
  }
  json globals = json::array();
  for (const toolchain::Global& g : toolchain::globalsof(d.program())) {
    globals.push_back(json{{"name", g.name}, {"address", g.address}, {"words", std::max(1, g.words)}});
  }
  result["globals"] = globals;
  return reply(result);
}

// The seed of the random schedule from its decimal digits (0 to 2^64 - 1), or nothing.
std::optional<std::uint64_t> seedof(const json& seed) {
  if (seed.is_number_unsigned()) return seed.get<std::uint64_t>();
  if (!seed.is_string()) return std::nullopt;
  const std::string& digits = seed.get_ref<const std::string&>();
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Reloads the last program into a fresh machine with the options of {limit, schedule,
// seed}; those left out stay as they were. Gives the state or {error}.
std::string reset(const std::string& text) {
  const json o = json::parse(text, nullptr, false);
  if (!o.is_object()) return error("the options are not a JSON object");
  toolchain::RunOptions options = state.options;
  if (o.contains("limit")) {
    const json& limit = o["limit"];
    if (!limit.is_number_integer() || limit.get<long long>() < 0 || limit.get<long long>() > toolchain::largestLimit) {
      return error("the instruction limit must be a whole number from 0 to " + std::to_string(toolchain::largestLimit));
    }
    options.limit = static_cast<int>(limit.get<long long>());
  }
  if (o.contains("schedule")) {
    if (!o["schedule"].is_string()) return error("the schedule is alternate, random or replay:CORE:COUNT,...");
    const toolchain::Result<toolchain::ScheduleText> s = toolchain::scheduleof(o["schedule"].get<std::string>());
    if (!s) return error(s.error());
    options.schedule = s->schedule;
    options.replay = s->replay;
  }
  if (o.contains("seed")) {
    const std::optional<std::uint64_t> seed = seedof(o["seed"]);
    if (!seed) return error("the seed must be a whole number from 0 to 18446744073709551615");
    options.seed = *seed;
  }
  state.options = options;
  if (!state.debugger) return error("no program is loaded");
  if (!startrun()) return error("the machine refused the program");
  return statejson();
}

// Runs count instructions, breakpoints aside.
std::string step(int count) {
  if (canrun()) state.debugger->clearbreaks();
  for (int k = 0; k < count && canrun(); ++k) state.steps += state.debugger->stepinstruction().executed;
  return statejson();
}

// How a step by statements goes on the chosen core.
enum class StepMode { into, over, out };

// Runs the chosen core by statements: into calls, over them, or out of its function.
std::string stepstatement(int n, const std::string& breaks, StepMode mode) {
  if (n < 0 || n >= isa::coreCount) return error("no such core");
  if (canrun()) {
    setbreaks(breaks);
    toolchain::Debugger& d = *state.debugger;
    const toolchain::Stop stop = mode == StepMode::into ? d.stepinto(n) : mode == StepMode::over ? d.stepover(n) : d.stepout(n);
    state.steps += stop.executed;
  }
  return statejson();
}

std::string stepline(int n, const std::string& breaks) { return stepstatement(n, breaks, StepMode::into); }
std::string stepover(int n, const std::string& breaks) { return stepstatement(n, breaks, StepMode::over); }
std::string stepout(int n, const std::string& breaks) { return stepstatement(n, breaks, StepMode::out); }

// Runs up to maxsteps instructions, stopping where a core reaches a breakpoint.
std::string run(int maxsteps, const std::string& breaks) {
  if (canrun()) {
    setbreaks(breaks);
    state.steps += state.debugger->run(std::max(0, maxsteps)).executed;
  }
  return statejson();
}

// ---------------------------------------------------------------- going back

// Whether the machine holds a run to go back in.
bool loaded() { return state.debugger && state.loaded; }

// Undoes the run's last instruction (core -1) or the given core's last one.
std::string stepback(int n) {
  if (n < -1 || n >= isa::coreCount) return error("no such core");
  if (loaded()) state.steps += state.debugger->stepback(n).executed;
  return statejson();
}

// Back to where a step into of the core would have stopped before.
std::string backline(int n) {
  if (n < 0 || n >= isa::coreCount) return error("no such core");
  if (loaded()) state.steps += state.debugger->reversestep(n).executed;
  return statejson();
}

// Back to the last step at which a core reached one of the breakpoints, or to the start.
std::string reversecontinue(const std::string& breaks) {
  if (loaded()) {
    setbreaks(breaks);
    state.steps += state.debugger->reversecontinue().executed;
  }
  return statejson();
}

// The run as it stood after n steps; a step past where it has been runs on to it (or to the
// run's end), breakpoints aside.
std::string gotostep(double n) {
  if (!(n >= 0 && n <= 4.0 * toolchain::largestLimit)) return error("a step is a whole number from 0 on");
  if (loaded()) state.steps += state.debugger->gotostep(static_cast<long>(n)).executed;
  return statejson();
}

// ---------------------------------------------------------------- the run's past

// The global variable or array that holds an address, or nothing.
std::optional<toolchain::Global> globalat(const Program& p, std::int32_t addr) {
  for (const toolchain::Global& g : toolchain::globalsof(p)) {
    if (addr >= g.address && addr < g.address + std::max(1, g.words)) return g;
  }
  return std::nullopt;
}

// An instruction of the run as the page names it: its statement as the code index lists it,
// or as the disassembler writes the word.
std::string instructionat(const toolchain::Debugger& d, std::int32_t pc) {
  if (pc < 0 || pc >= isa::memSize) return "";
  const std::int32_t word = d.session().word(pc);
  const std::string_view listed = d.index().instruction(pc, word);
  return listed.empty() ? toolchain::instructiontext(isa::decode(word)) : std::string(listed);
}

// Who made a step, as the page shows a writer: the step, the core, the instruction and the
// lines of the program's own text and of the code pane it stands at.
json writer(const toolchain::Debugger& d, long step, int core, std::int32_t pc) {
  return json{{"step", step}, {"core", core}, {"pc", pc}, {"instruction", instructionat(d, pc)},
              {"line", d.program().kind == Kind::object ? 0 : d.index().line(pc)}, {"asmLine", d.index().codeline(pc)}};
}

// The most steps of a replay schedule's run whose story the timeline tells: a witness of an
// exploration is short, and the story keeps every step of it.
constexpr long storySteps = 20000;

// An access of a story as the page receives it, the word named by its global as vorn race
// names it ("" for none).
json accessjson(const toolchain::Debugger& d, const toolchain::Access& a) {
  const std::optional<toolchain::Global> g = globalat(d.program(), a.addr);
  const std::string name = !g ? "" : g->array ? g->name + "[" + std::to_string(a.addr - g->address) + "]" : g->name;
  return json{{"step", a.step}, {"core", a.core}, {"address", a.addr}, {"write", a.write}, {"before", a.before},
              {"after", a.after}, {"name", name}};
}

// The story of the run's replay schedule, told once a run: the steps at which the schedule
// switched cores (`preempted` when the core switched from could have gone on) and the
// accesses that made the difference, joined; null for another schedule.
const json& storyof(const toolchain::Debugger& d) {
  if (state.story) return *state.story;
  state.story = json(nullptr);
  if (state.options.schedule != toolchain::Schedule::replay) return *state.story;
  toolchain::ExploredOutcome witness;
  witness.witness = state.options.replay;
  witness.steps = storySteps;
  const toolchain::Result<toolchain::Story> told = toolchain::story(d.program(), witness);
  if (!told) return *state.story;
  json switches = json::array();
  for (const toolchain::StoryStep& step : told->steps) {
    if (!step.switched) continue;
    switches.push_back(json{{"step", step.traced.record.number}, {"core", step.traced.record.core}, {"preempted", step.preempted}});
  }
  json links = json::array();
  for (const toolchain::Link& l : told->links) links.push_back(json{{"first", accessjson(d, l.first)}, {"second", accessjson(d, l.second)}});
  state.story = json{{"switches", switches}, {"links", links}, {"steps", told->steps.size()}};
  return *state.story;
}

// The run's remembered steps in `count` buckets of equal size (a step each when there are
// fewer): per bucket the steps each core made and the words each wrote, and the writes to
// the globals that both cores wrote somewhere in the run, the first few of them in full; and
// under a replay schedule (a witness of an exploration) its story, up to the furthest step.
std::string timeline(int count) {
  json j{{"furthest", 0}, {"step", 0}, {"size", 1}, {"buckets", json::array()}, {"shared", json::array()}, {"story", nullptr}};
  if (!loaded()) return reply(j);
  const toolchain::Debugger& d = *state.debugger;
  const toolchain::History& h = d.history();
  const long last = h.furthest();
  const long buckets = std::clamp(count, 1, 4096);
  const long size = std::max(1L, (last + buckets - 1) / buckets);
  // The globals by address, and which cores wrote each of them.
  const std::vector<toolchain::Global> globals = toolchain::globalsof(d.program());
  std::vector<int> owner(isa::memSize, -1);
  std::vector<unsigned> cores(globals.size(), 0);
  for (std::size_t g = 0; g < globals.size(); ++g) {
    for (std::int32_t a = globals[g].address; a < globals[g].address + std::max(1, globals[g].words); ++a) {
      if (a < 0 || a >= isa::memSize) continue;
      owner[static_cast<std::size_t>(a)] = static_cast<int>(g);
      for (const toolchain::WordWrite& w : h.writes(a, last, SIZE_MAX)) cores[g] |= 1u << w.core;
    }
  }
  json shared = json::array();
  for (std::size_t g = 0; g < globals.size(); ++g) {
    if (cores[g] == 3u) shared.push_back(globals[g].name);
  }
  constexpr std::size_t told = 6;  // the shared writes of a bucket given in full
  json list = json::array();
  for (long from = 1; from <= last; from += size) {
    const long to = std::min(last, from + size - 1);
    std::array<long, isa::coreCount> writes{}, sharedwrites{};
    json detail = json::array();
    for (const toolchain::WordWrite& w : h.between(from, to)) {
      ++writes[static_cast<std::size_t>(w.core)];
      const int g = owner[static_cast<std::size_t>(w.addr)];
      if (g < 0 || cores[static_cast<std::size_t>(g)] != 3u) continue;
      ++sharedwrites[static_cast<std::size_t>(w.core)];
      if (detail.size() < told) {
        detail.push_back(json{{"step", w.step}, {"core", w.core}, {"address", w.addr},
                              {"name", toolchain::whatlives(d.program(), d.index(), w.addr)}, {"old", w.old}, {"value", w.value}});
      }
    }
    list.push_back(json{{"from", from}, {"to", to}, {"cores", {h.stepsof(0, from, to), h.stepsof(1, from, to)}},
                        {"writes", writes}, {"sharedWrites", sharedwrites}, {"shared", detail}});
  }
  if (const json& story = storyof(d); !story.is_null()) {
    json shown{{"switches", json::array()}, {"links", json::array()}, {"steps", story["steps"]}};
    for (const json& w : story["switches"]) {
      if (w["step"].get<long>() <= last) shown["switches"].push_back(w);
    }
    for (const json& l : story["links"]) {
      if (l["second"]["step"].get<long>() <= last) shown["links"].push_back(l);
    }
    j["story"] = shown;
  }
  j["furthest"] = last;
  j["step"] = d.session().steps();
  j["size"] = size;
  j["buckets"] = list;
  j["shared"] = shared;
  return reply(j);
}

// A whole number of a JSON object, or `otherwise` where it has none (or something else).
int intof(const json& o, const char* key, int otherwise) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return otherwise;
  return static_cast<int>(std::clamp<long long>(it->get<long long>(), -(1LL << 31), (1LL << 31) - 1));
}

// A target of who() named as the user typed it ({"core": C, "named": "total"}), read by the
// toolchain's lookup of names in the core's innermost frame: the target by address or
// register, or {"error"}.
json namedtarget(const toolchain::Debugger& d, const json& t) {
  const int core = intof(t, "core", 0);
  if (core < 0 || core >= isa::coreCount) return json{{"error", "no such core"}};
  const std::string text = t["named"].is_string() ? t["named"].get<std::string>() : "";
  const toolchain::Named n = toolchain::namedin(d, core, 0, text);
  switch (n.kind) {
    case toolchain::Named::none: return json{{"error", n.why}};
    case toolchain::Named::local: return json{{"core", core}, {"reg", n.reg}, {"fp", n.fp}, {"name", text}};
    case toolchain::Named::corereg: return json{{"core", core}, {"reg", n.reg}};
    case toolchain::Named::word:
    case toolchain::Named::words: return json{{"address", n.from}, {"words", n.to - n.from + 1}};
  }
  return json{{"error", "it names nothing here"}};
}

// Who wrote a thing, at or before the step the run stands at, and its values: memory words
// ({"address": A, "words": N}: a word, or a global's words), a register of a core ({"core":
// C, "reg": R}, with "fp" for a local of the frame whose fp that is), or what a name the user
// typed stands for ({"core": C, "named": "total"}); "name", when given, names the thing.
// Gives {name, value, writes, more}: the
// writes the latest first, each with its writer, the value before and after (and, for words,
// the word's address and name), at most `most` of them (50 unless asked), `more` when there
// were more.
std::string who(const std::string& text) {
  json t = json::parse(text, nullptr, false);
  if (!t.is_object()) return error("the target is not a JSON object");
  if (!loaded()) return error("no program is loaded");
  if (t.contains("named")) {
    const int most = intof(t, "most", 50);
    t = namedtarget(*state.debugger, t);
    if (t.contains("error")) return reply(t);
    t["most"] = most;
  }
  toolchain::Debugger& d = *state.debugger;
  const toolchain::Session& s = d.session();
  const auto most = static_cast<std::size_t>(std::clamp(intof(t, "most", 50), 1, 1000));
  json writes = json::array();
  json j{{"step", s.steps()}};
  bool more = false;
  if (t.contains("address")) {
    const json& a = t["address"];
    if (!a.is_number_integer() || a.get<long>() < 0 || a.get<long>() >= isa::memSize) return error("no such address");
    const auto from = static_cast<std::int32_t>(a.get<long>());
    const std::int32_t words = std::clamp(intof(t, "words", 1), 1, isa::memSize - from);
    std::vector<toolchain::WordWrite> all;
    for (std::int32_t w = from; w < from + words; ++w) {
      const std::vector<toolchain::WordWrite> some = d.history().writes(w, s.steps(), most + 1);
      all.insert(all.end(), some.begin(), some.end());
    }
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.step > y.step; });
    more = all.size() > most;
    all.resize(std::min(all.size(), most));
    for (const toolchain::WordWrite& w : all) {
      json entry = writer(d, w.step, w.core, w.pc);
      entry.update(json{{"address", w.addr}, {"name", toolchain::whatlives(d.program(), d.index(), w.addr)}, {"old", w.old},
                        {"value", w.value}});
      writes.push_back(entry);
    }
    const std::optional<toolchain::Global> g = globalat(d.program(), from);
    const bool whole = g && g->address == from && std::max(1, g->words) == words;
    j["name"] = whole ? g->name : toolchain::whatlives(d.program(), d.index(), from);
    j["value"] = s.word(from);
    j["address"] = from;
    j["words"] = words;
  } else {
    const int core = intof(t, "core", -1);
    const int reg = intof(t, "reg", -1);
    if (core < 0 || core >= isa::coreCount || reg < 0 || reg >= isa::regCount) return error("no such core or register");
    std::optional<std::int32_t> fp;
    if (t.contains("fp") && t["fp"].is_number_integer()) fp = intof(t, "fp", 0);
    std::vector<toolchain::StepRecord> all = d.regwrites(core, reg, most + 1, fp);
    more = all.size() > most;
    all.resize(std::min(all.size(), most));
    const auto r = static_cast<std::size_t>(reg);
    for (const toolchain::StepRecord& w : all) {
      json entry = writer(d, w.number, w.core, w.pc);
      entry.update(json{{"old", w.before[r]}, {"value", w.after[r]}});
      writes.push_back(entry);
    }
    j["name"] = t.contains("name") && t["name"].is_string() ? t["name"].get<std::string>() : std::string(toolchain::regname(reg));
    j["value"] = s.cpu(core).reg[r];
    j["core"] = core;
    j["reg"] = reg;
  }
  j["writes"] = writes;
  j["more"] = more;
  return reply(j);
}

// What the instruction at an address does: with the values of the step a core makes there
// next, when one stands on it ("next"), else of the last step that ran it ("last"), else
// without values ("none").
std::string explainat(int address) {
  json j{{"address", address}, {"instruction", ""}, {"text", ""}, {"values", "none"}, {"step", 0}, {"core", -1}};
  if (!loaded() || address < 0 || address >= isa::memSize) return reply(j);
  toolchain::Debugger& d = *state.debugger;
  const toolchain::Session& s = d.session();
  std::optional<toolchain::StepRecord> r;
  for (int n = 0; n < isa::coreCount && !r; ++n) {
    if (s.cpu(n).active && s.cpu(n).pc == address && !s.ended()) r = d.nextstep(n);
  }
  if (r) j["values"] = "next";
  if (!r && (r = d.lastran(address))) j["values"] = "last";
  j["instruction"] = instructionat(d, address);
  j["text"] = r ? toolchain::explainstep(d.program(), d.index(), *r)
                : toolchain::explain(d.program(), d.index(), s.word(address), address);
  if (r) {
    j["step"] = r->number;
    j["core"] = r->core;
  }
  return reply(j);
}

// What a line of the program's own text became: its instructions and its function's locals.
std::string explainline(int line) {
  if (!loaded() || state.debugger->program().kind != Kind::source) return reply(json{{"line", line}, {"text", ""}});
  const toolchain::Debugger& d = *state.debugger;
  return reply(json{{"line", line}, {"text", toolchain::explainline(d.program(), d.index(), line)}});
}

// The state, changing nothing.
std::string getstate() { return statejson(); }

// The frames of a core, innermost first: each one's function, pc (the return address of the
// outer ones), line of the program's own text, fp and locals by name.
std::string frames(int n) {
  json list = json::array();
  if (n < 0 || n >= isa::coreCount) return error("no such core");
  if (!state.debugger || !state.loaded) return reply(list);
  for (const toolchain::Frame& f : state.debugger->frames(n)) {
    json locals = json::array();
    for (const toolchain::LocalValue& l : f.locals) locals.push_back(json{{"name", l.name}, {"reg", l.reg}, {"value", l.value}});
    list.push_back(json{{"function", f.function}, {"pc", f.pc}, {"line", f.line}, {"fp", f.fp}, {"locals", locals}});
  }
  return reply(list);
}

// Words of memory from an address, those that lie in memory.
std::string memory(int from, int count) {
  json words = json::array();
  const int first = std::max(0, from);
  for (int a = first; a < std::min(isa::memSize, from + std::max(0, count)); ++a) {
    words.push_back(state.debugger ? state.debugger->session().word(a) : 0);
  }
  return json{{"from", first}, {"words", words}}.dump();
}

}  // namespace studio

EMSCRIPTEN_BINDINGS(vorn_studio) {
  emscripten::function("facts", &studio::facts);
  emscripten::function("build", &studio::build);
  emscripten::function("reset", &studio::reset);
  emscripten::function("step", &studio::step);
  emscripten::function("stepLine", &studio::stepline);
  emscripten::function("stepOver", &studio::stepover);
  emscripten::function("stepOut", &studio::stepout);
  emscripten::function("frames", &studio::frames);
  emscripten::function("run", &studio::run);
  emscripten::function("state", &studio::getstate);
  emscripten::function("memory", &studio::memory);
  emscripten::function("stepBack", &studio::stepback);
  emscripten::function("backLine", &studio::backline);
  emscripten::function("reverseContinue", &studio::reversecontinue);
  emscripten::function("gotoStep", &studio::gotostep);
  emscripten::function("timeline", &studio::timeline);
  emscripten::function("who", &studio::who);
  emscripten::function("explain", &studio::explainat);
  emscripten::function("explainLine", &studio::explainline);
}
