// The studio's binding: the one layer between the page and the toolchain library, compiled
// with it to WebAssembly. It builds with toolchain::build, maps lines with toolchain's maps,
// shows object files through toolchain::disassemble and runs with toolchain::Session, so the
// page runs the same code as the command line. The page calls these functions through
// embind; each takes and gives plain values or JSON text. web/README.md describes every
// call and field.
//
//   build(name, text)          compile (.vn), assemble (.s) or take (.obj) a program, load it
//   reset(options)             reload it: {"limit": N, "schedule": "random", "seed": "S"}
//   step(count)                count instructions, as the schedule picks the cores
//   stepLine(core, breaks)     instructions until the core stands on another statement
//   run(maxSteps, breaks)      up to maxSteps instructions, stopping where a core reaches a breakpoint
//   state()                    the machine as it stands
//   memory(from, count)        words of memory
#include <emscripten/bind.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/bytechars.hpp"
#include "diagnose/diagnostics.hpp"
#include "build/disassemble.hpp"
#include "build/maps.hpp"
#include "build/program.hpp"
#include "run/session.hpp"

namespace studio {

using nlohmann::json;
using toolchain::Kind;
using toolchain::Program;

// ---------------------------------------------------------------- text plumbing

// Where a stream's bytes go: its own text, and the transcript that both of the run's
// streams share, so that the program's output and the machine's lines keep their order.
struct Sink {
  std::string* own;
  std::string* shared;
};

// Appends what a stream writes to its sink's texts.
ssize_t sinkwrite(void* cookie, const char* buf, std::size_t size) {
  const Sink* sink = static_cast<const Sink*>(cookie);
  sink->own->append(buf, size);
  sink->shared->append(buf, size);
  return static_cast<ssize_t>(size);
}

// An unbuffered output stream into own and shared, open for the module's life.
std::FILE* openwriter(std::string& own, std::string& shared) {
  std::FILE* f = fopencookie(new Sink{&own, &shared}, "w", cookie_io_functions_t{nullptr, sinkwrite, nullptr, nullptr});
  std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// The number of lines of a text (a last line without its line end counts).
int linecount(std::string_view text) {
  const auto feeds = std::count(text.begin(), text.end(), '\n');
  return static_cast<int>(feeds) + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// A text without its last line: what compile wrote before its message.
std::string_view beforelastline(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t feed = text.rfind('\n');
  return feed == std::string_view::npos ? std::string_view() : text.substr(0, feed + 1);
}

// A result as the page receives it. Every text in it is valid UTF-8; should one not be, its
// bad bytes become U+FFFD rather than ending the module with an exception.
std::string reply(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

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

// ---------------------------------------------------------------- the code pane's lines

// The code pane's text and the line of each code address in it: the assembly text of a
// source or an assembly program, the disassembly of an object file.
struct CodeView {
  std::string text;
  std::vector<std::pair<std::int32_t, int>> lines;  // (address, line) of every code word
};

// The code pane of a built program.
CodeView codeview(const Program& p) {
  CodeView v;
  if (p.kind == Kind::object) {
    const toolchain::Disassembly d = toolchain::disassemble(p.object);
    v.text = d.text;
    for (std::size_t k = 0; k < d.code.size(); ++k) {
      v.lines.emplace_back(d.codestart + static_cast<std::int32_t>(k), d.code[k].line);
    }
    return v;
  }
  v.text = p.kind == Kind::source ? p.compiled.text : p.text;
  const toolchain::Assembled& a = p.assembled;
  for (std::size_t k = 0; k < a.lines.size(); ++k) {
    const std::int32_t addr = a.codestart + static_cast<std::int32_t>(k);
    v.lines.emplace_back(addr, toolchain::asmline(p, addr));
  }
  return v;
}

// The lines of a text, without their line ends.
std::vector<std::string_view> splitlines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    lines.push_back(text.substr(0, feed));
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  }
  return lines;
}

// For each line of the listing ("ADDR: text of the line"), the assembly line it lists: the
// line of its address, or for a label listed with the address of the instruction after it,
// the label's own line above that one.
std::vector<int> listedlines(const Program& p, std::string_view assembly) {
  const std::vector<std::string_view> lines = splitlines(assembly);
  const auto lineat = [&](int n) {
    std::string_view l =
        n >= 1 && static_cast<std::size_t>(n) <= lines.size() ? lines[static_cast<std::size_t>(n) - 1] : "";
    if (l.ends_with('\r')) l.remove_suffix(1);
    return l;
  };
  std::vector<int> result;
  std::string_view listing = p.assembled.listing;
  while (!listing.empty()) {
    const std::size_t feed = listing.find('\n');
    const std::string_view entry = listing.substr(0, feed);
    listing.remove_prefix(feed == std::string_view::npos ? listing.size() : feed + 1);
    std::int32_t addr = -1;
    const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), addr);
    int line = ec == std::errc() ? toolchain::asmline(p, addr) : 0;
    const std::string_view listed = ec == std::errc() ? entry.substr(static_cast<std::size_t>(end - entry.data())) : "";
    const std::string_view text = listed.starts_with(": ") ? listed.substr(2) : listed;
    for (int above = line; above > 0 && above > line - 8; --above) {
      if (lineat(above) == text) {
        line = above;
        break;
      }
    }
    result.push_back(line);
  }
  return result;
}

// For each line of the code pane, the line of the program's own text it comes from (0:
// none): a compiled line's statement, an assembly program's line itself; null for an
// object file, whose own text is not linked to its disassembly.
json sourcelines(const Program& p, int codelines) {
  if (p.kind == Kind::object) return nullptr;
  json lines = json::array();
  for (int k = 1; k <= codelines; ++k) {
    const auto& origins = p.compiled.origins;
    if (p.kind == Kind::assembly) {
      lines.push_back(k);
    } else {
      lines.push_back(
          static_cast<std::size_t>(k) <= origins.size() ? origins[static_cast<std::size_t>(k) - 1].place.line : 0);
    }
  }
  return lines;
}

// ---------------------------------------------------------------- globals

// The globals as the page receives them.
json globals(const Program& p) {
  json list = json::array();
  for (const toolchain::Global& g : toolchain::globalsof(p)) {
    list.push_back(json{{"name", g.name}, {"address", g.address}, {"words", std::max(1, g.words)}});
  }
  return list;
}

// ---------------------------------------------------------------- the session

// How the run stands after a call.
enum class Outcome { none, ready, paused, breakpoint, stopped, limit, fault };

const char* outcomename(Outcome o) {
  switch (o) {
    case Outcome::none: return "none";
    case Outcome::ready: return "ready";
    case Outcome::paused: return "paused";
    case Outcome::breakpoint: return "breakpoint";
    case Outcome::stopped: return "stopped";
    case Outcome::limit: return "limit";
    case Outcome::fault: return "fault";
  }
  return "none";
}

// What the page sets breakpoints on: code addresses (lines of the code pane and the
// listing), and lines of the program's own text (its statements).
struct Breaks {
  std::bitset<isa::memSize> addresses;
  std::set<int> lines;
};

struct Stop {
  int core;
  std::int32_t address;
};

// The text the run's two streams write into, since the last call, and the transcript.
struct Texts {
  std::string output, notes, transcript;
};

// Everything the calls keep between them: the program last built, the run, each core's last
// step, and the texts the run wrote.
struct State {
  Program program;
  CodeView code;
  toolchain::RunOptions options;
  Texts texts;
  std::FILE* out = nullptr;
  std::FILE* notes = nullptr;
  std::unique_ptr<toolchain::Session> session;
  Outcome outcome = Outcome::none;
  std::array<std::optional<toolchain::StepRecord>, isa::coreCount> last;  // each core's last step
  int latest = -1;  // the core that made the run's last step, -1 before the first
  std::optional<Stop> breakpoint;
  long steps = 0;  // executed by the current call
};

State state;

// The run's two streams, opened once.
void openstreams() {
  if (state.out != nullptr) return;
  state.out = openwriter(state.texts.output, state.texts.transcript);
  state.notes = openwriter(state.texts.notes, state.texts.transcript);
}

// The statement a code address belongs to: its place in a source, its line in an assembly
// text or a disassembly; line 0 for none.
toolchain::Place statementof(std::int32_t addr) {
  const Program& p = state.program;
  if (p.kind == Kind::source) return toolchain::sourceof(p, addr).place;
  if (p.kind == Kind::assembly) return toolchain::Place{toolchain::asmline(p, addr), 0};
  const auto& lines = state.code.lines;  // an object file's words, in the order of their addresses
  const std::int64_t k = lines.empty() ? -1 : static_cast<std::int64_t>(addr) - lines.front().first;
  if (k < 0 || k >= static_cast<std::int64_t>(lines.size())) return {};
  return toolchain::Place{lines[static_cast<std::size_t>(k)].second, 0};
}

// Whether two places are the same statement's.
bool same(const toolchain::Place& a, const toolchain::Place& b) { return a.line == b.line && a.column == b.column; }

// The line of the code pane that holds the instruction at addr; 0: none.
int codelineof(std::int32_t addr) {
  if (state.program.kind != Kind::object) return toolchain::asmline(state.program, addr);
  return statementof(addr).line;
}

// The line of the program's own text that holds the instruction at addr; 0: none.
int sourcelineof(std::int32_t addr) { return state.program.kind == Kind::object ? 0 : statementof(addr).line; }

// Loads the built program into a fresh machine and starts it with the options: nothing,
// or the loader's message.
std::optional<std::string> startrun() {
  openstreams();
  state.session = std::make_unique<toolchain::Session>(state.out, state.notes);
  state.last = {};
  state.latest = -1;
  state.breakpoint.reset();
  const toolchain::Result<void> loaded = state.session->load(state.program.object);
  if (!loaded) {
    state.outcome = Outcome::none;
    return loaded.error();
  }
  state.session->start(state.options);
  state.outcome = Outcome::ready;
  return std::nullopt;
}

// The outcome of a run that has ended, from its exit status.
Outcome endof(const toolchain::Session& s) {
  return s.status() == toolchain::runFault   ? Outcome::fault
         : s.status() == toolchain::runLimit ? Outcome::limit
                                             : Outcome::stopped;
}

// Whether a core stands where a breakpoint stops it after a step: on a breakpoint's
// address, or on the first instruction of a statement on a breakpoint's line that it has
// just entered (each round of a loop enters it anew).
bool atbreak(const Breaks& breaks, std::int32_t from, std::int32_t pc) {
  if (pc >= 0 && pc < isa::memSize && breaks.addresses.test(static_cast<std::size_t>(pc))) return true;
  if (breaks.lines.empty()) return false;
  const toolchain::Place now = statementof(pc);
  return now.line != 0 && breaks.lines.count(now.line) != 0 && !same(now, statementof(from));
}

// Runs the next instruction; false when the run is over or a core reached a breakpoint.
bool stepone(const Breaks* breaks) {
  toolchain::Session& s = *state.session;
  const bool wasactive = s.cpu(1).active;
  toolchain::StepRecord r;
  if (!s.step(&r)) {
    state.outcome = endof(s);
    return false;
  }
  ++state.steps;
  state.last[static_cast<std::size_t>(r.core)] = r;
  state.latest = r.core;
  state.breakpoint.reset();
  state.outcome = Outcome::paused;
  if (s.ended()) {
    state.outcome = endof(s);
    return false;
  }
  const std::array<toolchain::CoreState, isa::coreCount> cores{s.cpu(0), s.cpu(1)};
  // A run whose every core has stopped is over: the session ends it without executing.
  if (!cores[0].active && !cores[1].active) {
    s.step();
    state.outcome = endof(s);
    return false;
  }
  if (breaks == nullptr) return true;
  const toolchain::CoreState& c = cores[static_cast<std::size_t>(r.core)];
  if (c.active && atbreak(*breaks, r.pc, c.pc)) {
    state.breakpoint = Stop{r.core, c.pc};
  } else if (!wasactive && cores[1].active && atbreak(*breaks, -1, cores[1].pc)) {
    state.breakpoint = Stop{1, cores[1].pc};  // core 1 was started on a breakpoint
  }
  if (state.breakpoint) state.outcome = Outcome::breakpoint;
  return !state.breakpoint;
}

// Before the first instruction, core 0 stands at a breakpoint on its first address.
bool breaksatstart(const Breaks& breaks) {
  const std::int32_t pc = state.session->cpu(0).pc;
  if (state.outcome != Outcome::ready || !atbreak(breaks, -1, pc)) return false;
  state.breakpoint = Stop{0, pc};
  state.outcome = Outcome::breakpoint;
  return true;
}

// The breakpoints of {"addresses": [...], "lines": [...]}.
Breaks parsebreaks(const std::string& text) {
  Breaks breaks;
  const json b = json::parse(text, nullptr, false);
  if (!b.is_object()) return breaks;
  for (const json& a : b.value("addresses", json::array())) {
    if (a.is_number_integer() && a.get<long>() >= 0 && a.get<long>() < isa::memSize) {
      breaks.addresses.set(static_cast<std::size_t>(a.get<long>()));
    }
  }
  for (const json& l : b.value("lines", json::array())) {
    if (l.is_number_integer() && l.get<long>() > 0 && l.get<long>() < 1000000000L) breaks.lines.insert(l.get<int>());
  }
  return breaks;
}

// ---------------------------------------------------------------- state as JSON

// The registers a step changed.
std::vector<int> changedby(const toolchain::StepRecord& r) {
  std::vector<int> changed;
  for (std::size_t k = 0; k < r.before.size(); ++k) {
    if (r.before[k] != r.after[k]) changed.push_back(static_cast<int>(k));
  }
  return changed;
}

// One core as the page receives it.
json corejson(int n) {
  const toolchain::CoreState c = state.session ? state.session->cpu(n) : toolchain::CoreState{};
  const auto& last = state.last[static_cast<std::size_t>(n)];
  json write = nullptr;
  if (last && last->wrote)
    write = json{{"address", last->write.addr}, {"old", last->write.old}, {"value", last->write.value}};
  return json{{"pc", c.pc},
              {"active", c.active},
              {"icount", c.icount},
              {"regs", c.reg},
              {"changed", last ? changedby(*last) : std::vector<int>{}},
              {"write", write},
              {"next", state.session && c.pc >= 0 && c.pc < isa::memSize
                           ? toolchain::instructiontext(isa::decode(state.session->word(c.pc)))
                           : ""},
              {"function", toolchain::functionat(state.program, c.pc)},
              {"asmLine", codelineof(c.pc)},
              {"sourceLine", sourcelineof(c.pc)}};
}

// The machine as it stands, with what was printed since the last call, which it hands over.
std::string statejson() {
  json st{{"outcome", outcomename(state.outcome)},
          {"steps", state.steps},
          {"cores", json::array({corejson(0), corejson(1)})},
          {"output", toolchain::bytechars(state.texts.output)},
          {"notes", toolchain::bytechars(state.texts.notes)},
          {"transcript", toolchain::bytechars(state.texts.transcript)},
          {"heap", state.session ? state.session->heapptr() : 0},
          {"limit", state.options.limit},
          {"schedule", std::string(toolchain::schedulename(state.options.schedule))},
          {"seed", std::to_string(state.options.seed)},
          {"last", nullptr},
          {"fault", nullptr},
          {"breakpoint", nullptr}};
  if (state.latest >= 0) {
    const toolchain::StepRecord& r = *state.last[static_cast<std::size_t>(state.latest)];
    st["last"] = json{{"core", r.core}, {"pc", r.pc}, {"number", r.number}};
  }
  if (state.session && state.session->fault()) {
    const toolchain::Fault& f = *state.session->fault();
    const toolchain::Diagnostic d = toolchain::faultdiagnostic(state.program, *state.session);
    st["fault"] = json{{"message", f.text},
                       {"address", f.at},
                       {"core", f.core},
                       {"asmLine", codelineof(f.at)},
                       {"sourceLine", state.program.kind == Kind::object ? 0 : d.line},
                       {"diagnostic", tojson(d, "run", f.text + " at " + std::to_string(f.at))}};
  }
  if (state.breakpoint)
    st["breakpoint"] = json{{"core", state.breakpoint->core}, {"address", state.breakpoint->address}};
  state.texts = Texts{};
  state.steps = 0;
  return reply(st);
}

// An error as the page receives it.
std::string error(const char* text) { return json{{"error", text}}.dump(); }

// Whether the machine can run instructions now.
bool canrun() { return state.session && state.outcome != Outcome::none && !state.session->ended(); }

// ---------------------------------------------------------------- the calls

// A kind as the page receives it.
const char* kindname(Kind k) { return k == Kind::source ? "source" : k == Kind::assembly ? "assembly" : "object"; }

// Builds a program named by its kind's file extension (a source without one), and loads it
// into a fresh machine when every stage succeeds.
std::string build(const std::string& name, const std::string& text) {
  const Kind kind = toolchain::kindof(name).value_or(Kind::source);
  state.program = toolchain::build(name, kind, text);
  state.session.reset();
  state.outcome = Outcome::none;
  const Program& p = state.program;
  json result{{"kind", kindname(kind)},
              {"ok", false},
              {"assembly", ""},
              {"listing", toolchain::bytechars(p.assembled.listing)},
              {"object", toolchain::bytechars(p.object)},
              {"diagnostics", json::array()},
              {"addresses", json::array()},
              {"listingLines", json::array()},
              {"sourceLines", nullptr},
              {"globals", json::array()}};
  if (p.failed != toolchain::Stage::none) {
    const std::string_view assembly = p.failed == toolchain::Stage::compile ? beforelastline(p.compiled.text)
                                      : p.kind == Kind::source              ? std::string_view(p.compiled.text)
                                                                            : std::string_view(p.text);
    result["assembly"] = toolchain::bytechars(assembly);
    result["diagnostics"].push_back(failure(p));
    state.code = CodeView{};
    return reply(result);
  }
  state.code = codeview(p);
  if (const std::optional<std::string> refused = startrun()) {
    const std::string_view message = toolchain::lastline(*refused);
    result["diagnostics"].push_back(tojson(toolchain::loaddiagnostic(p, message), "load", message));
    state.texts = Texts{};
    return reply(result);
  }
  result["ok"] = true;
  result["assembly"] = toolchain::bytechars(state.code.text);
  result["addresses"] = state.code.lines;
  result["listingLines"] = listedlines(p, state.code.text);
  result["sourceLines"] = sourcelines(p, linecount(state.code.text));
  result["globals"] = globals(p);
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
    if (!limit.is_number_integer() || limit.get<long long>() < 0 || limit.get<long long>() > 2000000000LL) {
      return error("the instruction limit must be a whole number from 0 to 2000000000");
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
  if (state.program.failed != toolchain::Stage::none || state.program.object.empty())
    return error("no program is loaded");
  if (startrun()) return error("the machine refused the program");
  state.texts = Texts{};
  return statejson();
}

// Runs count instructions, breakpoints aside.
std::string step(int count) {
  for (int k = 0; k < count && canrun() && stepone(nullptr); ++k) {
  }
  return statejson();
}

// The most instructions one step of a line runs before it gives up (a core that waits for
// ever for the other, or one not started that never is).
constexpr long lineStepsMax = 1000000;

// Runs instructions until the chosen core stands on the first instruction of another
// statement (code without a statement, such as the start-up code, is passed through), on
// its first instruction after core 1 was started, or back where it began (once round a loop
// within one statement); a breakpoint and the end of the run stop it too.
std::string stepline(int n, const std::string& breaktext) {
  if (n < 0 || n >= isa::coreCount) return error("no such core");
  const Breaks breaks = parsebreaks(breaktext);
  const auto core = [n] { return state.session->cpu(n); };
  if (!state.session) return statejson();
  const bool wasactive = core().active;
  const std::int32_t startpc = core().pc;
  const toolchain::Place start = statementof(startpc);
  for (long k = 0; k < lineStepsMax && canrun() && stepone(&breaks); ++k) {
    if (state.latest != n && wasactive) continue;
    if (!wasactive) {
      if (core().active) break;
      continue;
    }
    if (!core().active || core().pc == startpc) break;
    const toolchain::Place now = statementof(core().pc);
    if (now.line != 0 && !same(now, start)) break;
  }
  return statejson();
}

// Runs up to maxsteps instructions, stopping where a core reaches a breakpoint.
std::string run(int maxsteps, const std::string& breaktext) {
  const Breaks breaks = parsebreaks(breaktext);
  if (canrun() && breaksatstart(breaks)) return statejson();
  for (int k = 0; k < maxsteps && canrun() && stepone(&breaks); ++k) {
  }
  return statejson();
}

// The state, changing nothing.
std::string getstate() { return statejson(); }

// Words of memory from an address, those that lie in memory.
std::string memory(int from, int count) {
  json words = json::array();
  const int first = std::max(0, from);
  for (int a = first; a < std::min(isa::memSize, from + std::max(0, count)); ++a) {
    words.push_back(state.session ? state.session->word(a) : 0);
  }
  return json{{"from", first}, {"words", words}}.dump();
}

}  // namespace studio

EMSCRIPTEN_BINDINGS(vorn_studio) {
  emscripten::function("build", &studio::build);
  emscripten::function("reset", &studio::reset);
  emscripten::function("step", &studio::step);
  emscripten::function("stepLine", &studio::stepline);
  emscripten::function("run", &studio::run);
  emscripten::function("state", &studio::getstate);
  emscripten::function("memory", &studio::memory);
}
