// The studio's binding: the one layer between the page and the toolchain library, compiled
// with it to WebAssembly. It only turns the page's calls into the toolchain's and the
// toolchain's answers into JSON: the program is built by toolchain::build and indexed by
// toolchain::CodeIndex, the machine is driven by the debugger engine (toolchain::Debugger),
// errors come from toolchain's diagnostics. The page calls these functions through embind;
// each takes and gives plain values or JSON text. web/README.md describes every call and field.
//
//   facts()                    the machine's and the languages' facts, for the page's tables
//   build(name, text)          compile (.vn), assemble (.s) or take (.obj) a program, load it
//   reset(options)             reload it: {"limit": N, "schedule": "random", "seed": "S"}
//   step(count)                count instructions, as the schedule picks the cores
//   stepLine(core, breaks)     to the next statement of the core, into calls
//   stepOver(core, breaks)     to the next statement of the core's function or its caller
//   stepOut(core, breaks)      until the core's function returns to its caller
//   run(maxSteps, breaks)      up to maxSteps instructions, stopping where a core reaches a breakpoint
//   state()                    the machine as it stands
//   frames(core)               the core's frame chain, innermost first, with the locals by name
//   memory(from, count)        words of memory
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
#include "diagnose/checks.hpp"
#include "diagnose/diagnostics.hpp"
#include "isa.hpp"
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

// What a run, and each core in it, is at: one key for each, with the words the page shows.
enum class Standing {
  none,        // no program loaded; a core that never ran
  ready,       // loaded, nothing executed; core 0 before its first instruction
  running,     // the page runs it (a word of the page's alone: between two calls it is paused)
  paused,      // stopped between two instructions, a step done, a pause, a budget
  breakpoint,  // paused where a core reached a breakpoint; the core that reached it
  stopped,     // a core's trap 0
  finished,    // the run: every core that ran stopped
  fault,       // a run-time error ended the run; the core it stopped
  faulted,     // a core still running when the other core's run-time error ended the run
  limit,       // the instruction limit ended the run; a core still running then
};

struct StandingWords {
  Standing key;
  const char* name;  // the key as the page receives it
  const char* run;   // the run's words
  const char* core;  // a core's words; {other} is the other core
};

// clang-format off
constexpr std::array<StandingWords, 10> standings = {{
  {Standing::none,       "none",       "no program loaded",           "not started"},
  {Standing::ready,      "ready",      "ready",                       "ready"},
  {Standing::running,    "running",    "running",                     "running"},
  {Standing::paused,     "paused",     "paused",                      "paused"},
  {Standing::breakpoint, "breakpoint", "paused at a breakpoint",      "paused at a breakpoint"},
  {Standing::stopped,    "stopped",    "stopped (trap 0)",            "stopped (trap 0)"},
  {Standing::finished,   "finished",   "finished",                    "finished"},
  {Standing::fault,      "fault",      "stopped by a run-time error", "stopped by a run-time error"},
  {Standing::faulted,    "faulted",    "stopped by a run-time error", "stopped by core {other}'s run-time error"},
  {Standing::limit,      "limit",      "limit reached",               "limit reached"},
}};
// clang-format on

// The table's rows stand in the order of their keys.
constexpr bool inorder() {
  for (std::size_t k = 0; k < standings.size(); ++k) {
    if (static_cast<std::size_t>(standings[k].key) != k) return false;
  }
  return true;
}
static_assert(inorder());

const StandingWords& wordsof(Standing s) { return standings[static_cast<std::size_t>(s)]; }

// ---------------------------------------------------------------- facts

// What a run prints that the page is given: the first bytes, up to this many; the page says
// when a run printed more.
constexpr std::size_t outputKept = 1 << 20;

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
  for (const StandingWords& w : standings) words.push_back(json{{"key", w.name}, {"run", w.run}, {"core", w.core}});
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
};

State state;

// How the run stands.
Standing runstanding() {
  if (!state.debugger || !state.loaded) return Standing::none;
  const toolchain::Debugger& d = *state.debugger;
  switch (d.state()) {
    case toolchain::RunState::empty: return Standing::none;
    case toolchain::RunState::ready: return Standing::ready;
    case toolchain::RunState::paused: return Standing::paused;
    case toolchain::RunState::breakpoint: return Standing::breakpoint;
    case toolchain::RunState::ended: break;
  }
  switch (d.session().status()) {
    case toolchain::runFault: return Standing::fault;
    case toolchain::runLimit: return Standing::limit;
    case toolchain::runStopped: break;
  }
  return Standing::finished;
}

// How core n stands in the run: a core that has stopped stays stopped, one that never ran was
// never started, and one still active takes the run's standing (the core a breakpoint or a
// run-time error stopped, that one's own).
Standing corestanding(int n, Standing run) {
  const toolchain::Session& s = state.debugger->session();
  const toolchain::CoreState c = s.cpu(n);
  if (run == Standing::fault && s.fault() != nullptr && s.fault()->core == n) return Standing::fault;
  if (!c.active || run == Standing::none || run == Standing::finished) {
    return c.icount > 0 ? Standing::stopped : Standing::none;
  }
  switch (run) {
    case Standing::fault: return Standing::faulted;
    case Standing::breakpoint: return state.debugger->laststop().core == n ? Standing::breakpoint : Standing::paused;
    default: return run;
  }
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
json corejson(int n, Standing run) {
  const toolchain::Debugger& d = *state.debugger;
  const toolchain::CodeIndex& index = d.index();
  const toolchain::CoreState c = d.session().cpu(n);
  const auto& last = d.last(n);
  json write = nullptr;
  if (last && last->wrote) {
    write = json{{"address", last->write.addr}, {"old", last->write.old}, {"value", last->write.value}};
  }
  const bool inmemory = c.pc >= 0 && c.pc < isa::memSize;
  const Standing standing = corestanding(n, run);
  return json{{"pc", c.pc},
              {"active", c.active},
              {"icount", c.icount},
              {"regs", c.reg},
              {"standing", wordsof(standing).name},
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

// The machine as it stands, with what was printed since the last call, which it hands over.
std::string statejson() {
  const Standing run = runstanding();
  json st{{"outcome", wordsof(run).name},
          {"steps", state.steps},
          {"cores", json::array()},
          {"output", ""},
          {"notes", ""},
          {"transcript", ""},
          {"heap", 0},
          {"limit", state.options.limit},
          {"schedule", std::string(toolchain::schedulename(state.options.schedule))},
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
    const std::optional<toolchain::Schedule> s =
        o["schedule"].is_string() ? toolchain::schedulenamed(o["schedule"].get<std::string>()) : std::nullopt;
    if (!s) return error("the schedule is alternate or random");
    options.schedule = *s;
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
}
