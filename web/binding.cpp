// The studio's binding: the one layer between the page and the three programs' libraries,
// compiled with them to WebAssembly. The page calls these functions through embind; each
// takes and gives plain values or JSON text. web/README.md describes every call and field.
//
//   build(name, text)          compile (.vn), assemble (.s) or take (.obj) a program, load it
//   reset(options)             reload the last program: {"limit": N, "schedule": "alternate"}
//   step(count)                count instructions, as the schedule picks the cores
//   stepLine(core, breaks)     instructions until the core reaches another line of the program
//   run(maxSteps, breaks)      up to maxSteps instructions, stopping at a breakpoint address
//   state()                    the machine as it stands
//   memory(from, count)        words of memory
//
// The machine calls give the state: the cores, what the program printed since the last call,
// and how the run stands (its outcome).
#include <emscripten/bind.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// By folder: the compiler and the assembler both have a symtab.hpp.
#include "assembler/asmerror.hpp"
#include "assembler/asmstate.hpp"
#include "assembler/listing.hpp"
#include "assembler/objfile.hpp"
#include "assembler/passes.hpp"
#include "assembler/symtab.hpp"
#include "exit.hpp"  // common/; isa.hpp through the folder the build puts first
#include "isa.hpp"
#include "compiler/driver.hpp"
#include "compiler/lexer.hpp"
#include "compiler/output.hpp"
#include "compiler/symtab.hpp"
#include "simulator/loader.hpp"
#include "simulator/machine.hpp"
#include "simulator/run.hpp"

namespace compiler {}  // the compiler's names (they stand in namespace compiler)
using namespace compiler;

namespace studio {

using nlohmann::json;
using Registers = std::array<std::int32_t, isa::regCount>;

// ---------------------------------------------------------------- streams over strings

// Where a stream's bytes go: its own text, and a second text that several streams share.
struct Sink {
  std::string* own;
  std::string* shared;  // nullptr: none
};

// Appends what a stream writes to its sink's texts.
ssize_t sinkwrite(void* cookie, const char* buf, std::size_t size) {
  const Sink* sink = static_cast<const Sink*>(cookie);
  sink->own->append(buf, size);
  if (sink->shared != nullptr) sink->shared->append(buf, size);
  return static_cast<ssize_t>(size);
}

// Frees a writer's sink when its stream is closed.
int sinkclose(void* cookie) {
  delete static_cast<Sink*>(cookie);
  return 0;
}

// An output stream into own (and shared). Unbuffered ones keep the order of writes across
// streams that share a text.
std::FILE* openwriter(std::string& own, std::string* shared, bool unbuffered) {
  std::FILE* f = fopencookie(new Sink{&own, shared}, "w", cookie_io_functions_t{nullptr, sinkwrite, nullptr, sinkclose});
  if (unbuffered) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// A text read from its start.
struct Source {
  std::string_view text;
  std::size_t pos = 0;
};

// Hands a reader the next characters of its text.
ssize_t sourceread(void* cookie, char* buf, std::size_t size) {
  Source* source = static_cast<Source*>(cookie);
  const std::size_t n = std::min(size, source->text.size() - source->pos);
  std::memcpy(buf, source->text.data() + source->pos, n);
  source->pos += n;
  return static_cast<ssize_t>(n);
}

// Frees a reader's text position when its stream is closed.
int sourceclose(void* cookie) {
  delete static_cast<Source*>(cookie);
  return 0;
}

// An input stream over a text that outlives it; an empty text is an empty stream.
std::FILE* openreader(std::string_view text) {
  return fopencookie(new Source{text}, "r", cookie_io_functions_t{sourceread, nullptr, nullptr, sourceclose});
}

// Bytes as the code points U+0000..U+00FF, so that JSON carries any byte a program prints.
std::string latin1(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      text.push_back(ch);
    } else {
      text.push_back(static_cast<char>(0xC0 | (b >> 6)));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return text;
}

// ---------------------------------------------------------------- texts by line

// The lines of a text, without their line ends.
std::vector<std::string_view> splitlines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A line without the carriage return of a CR LF line end.
std::string_view withoutcr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Where token stands in line, letters compared without case; 0 when it does not.
std::size_t columnof(std::string_view line, std::string_view token) {
  if (token.empty() || token.size() > line.size()) return 0;
  const auto same = [](char a, char b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(a) == upper(b);
  };
  const auto at = std::search(line.begin(), line.end(), token.begin(), token.end(), same);
  return at == line.end() ? 0 : static_cast<std::size_t>(at - line.begin());
}

// The number at the start of text, and the rest after it; nothing when text starts with no digit.
std::optional<int> leadingnumber(std::string_view& text) {
  int value = 0;
  std::size_t k = 0;
  for (; k < text.size() && k < 9 && text[k] >= '0' && text[k] <= '9'; ++k) value = value * 10 + (text[k] - '0');
  if (k == 0) return std::nullopt;
  text.remove_prefix(k);
  return value;
}

// ---------------------------------------------------------------- diagnostics

// A message of one of the programs, placed in the text it is about.
struct Diagnostic {
  std::string stage;    // "compile", "assemble" or "load"
  std::string message;  // the program's message line, as it printed it
  int line = 0;         // 1-based line of the text the stage read; 0: the message names none
  std::size_t column = 0;
};

// Where a compile message points: "line N near 'T' : ..." names the line (clamped to the
// source, since errors found after the last line report the line after it) and the token,
// looked up on that line. The other messages name no line: the reader's line stands for it.
// Waits for the toolchain library's wording table, which also says what a message means.
Diagnostic compilediagnostic(std::string_view message, std::string_view source) {
  Diagnostic d{"compile", std::string(message), lineno, 0};
  std::string_view rest = message;
  std::string_view token;
  if (rest.starts_with("line ")) {
    rest.remove_prefix(5);
    if (const std::optional<int> n = leadingnumber(rest)) d.line = *n;
    if (rest.starts_with(" near '")) {
      rest.remove_prefix(7);
      token = rest.substr(0, rest.find("' : "));
    }
  }
  const std::vector<std::string_view> lines = splitlines(source);
  d.line = std::clamp(d.line, 1, std::max(1, static_cast<int>(lines.size())));
  if (!lines.empty()) d.column = columnof(lines[static_cast<std::size_t>(d.line - 1)], token);
  return d;
}

// Where an assembler message points: "line N error: ... symbol T" names the line and the
// token; the messages of pass 2 and the file messages name no line.
Diagnostic assemblydiagnostic(std::string_view message, std::string_view text) {
  Diagnostic d{"assemble", std::string(message), 0, 0};
  std::string_view rest = message;
  if (!rest.starts_with("line ")) return d;
  rest.remove_prefix(5);
  const std::optional<int> n = leadingnumber(rest);
  if (!n) return d;
  d.line = *n;
  const std::vector<std::string_view> lines = splitlines(text);
  const std::size_t symbol = rest.rfind(" symbol ");
  if (d.line >= 1 && static_cast<std::size_t>(d.line) <= lines.size() && symbol != std::string_view::npos) {
    d.column = columnof(lines[static_cast<std::size_t>(d.line - 1)], rest.substr(symbol + 8));
  }
  return d;
}

// A diagnostic as the page receives it.
json tojson(const Diagnostic& d) {
  return json{{"stage", d.stage}, {"message", latin1(d.message)}, {"line", d.line}, {"column", d.column}};
}

// The last line of a program's output: its message.
std::string_view lastline(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t start = text.rfind('\n');
  return start == std::string_view::npos ? text : text.substr(start + 1);
}

// ---------------------------------------------------------------- the three stages

struct Stage {
  bool ok = true;
  std::string output;  // what the program printed: the assembly text (compile), messages
};

// compile in-process: the assembly text, or the text written so far and the message.
Stage compileprogram(const std::string& source) {
  Stage result;
  std::FILE* out = openwriter(result.output, nullptr, false);
  std::FILE* in = openreader(source);
  setoutput(out);
  resetcompiler();
  try {
    compilesource(in);
  } catch (const vorn::Exit&) {
    result.ok = false;
  }
  std::fclose(in);
  std::fclose(out);
  setoutput(nullptr);
  return result;
}

struct Assembly {
  bool ok = true;
  std::string messages;
  std::string listing;
  std::string object;
};

// vornax in-process, with the listing and the object file in memory.
Assembly assembleprogram(const std::string& text) {
  Assembly result;
  std::FILE* out = openwriter(result.messages, nullptr, false);
  std::FILE* listing = openwriter(result.listing, nullptr, false);
  vornax::asmreset(out);
  vornax::as.input = openreader(text);
  vornax::as.listing = listing;
  try {
    vornax::assemble();
    vornax::flushlisting();
    std::FILE* object = openwriter(result.object, nullptr, false);
    vornax::writeobject(object);
    std::fclose(object);
  } catch (const vorn::Exit&) {
    result.ok = false;
  }
  std::fclose(vornax::as.input);
  std::fclose(listing);
  std::fclose(out);
  vornax::as.input = nullptr;
  vornax::as.listing = nullptr;
  vornax::as.out = nullptr;
  return result;
}

// ---------------------------------------------------------------- line maps

// Where the listing's entries lie in the assembly text.
struct ListingLines {
  std::vector<int> asmline = std::vector<int>(isa::memSize, 0);  // address -> assembly line, 0: none
  std::vector<int> entries;  // listing line -> assembly line, 0: not found
};

// For each listing entry "ADDR: LINE", the line of the assembly text it lists: entries come
// in the order of the text, so each is looked for from the line of the one before (a line
// with two statements is listed twice). An address takes the last line listed for it: a
// label is listed with the address of the instruction after it. Waits for the toolchain
// library's line map, which records the lines as the assembler reads them.
ListingLines listinglines(std::string_view listing, std::string_view text) {
  ListingLines result;
  const std::vector<std::string_view> lines = splitlines(text);
  std::size_t cursor = 0;
  for (std::string_view entry : splitlines(listing)) {
    int found = 0;
    const std::optional<int> addr = leadingnumber(entry);
    if (addr && entry.starts_with(": ") && *addr < isa::memSize) {
      entry = withoutcr(entry.substr(2));
      for (std::size_t k = cursor; k < lines.size(); ++k) {
        if (withoutcr(lines[k]).starts_with(entry)) {
          found = static_cast<int>(k) + 1;
          result.asmline[static_cast<std::size_t>(*addr)] = found;
          cursor = k;
          break;
        }
      }
    }
    result.entries.push_back(found);
  }
  return result;
}

// ---------------------------------------------------------------- globals

struct Global {
  std::string name;
  std::int32_t address;
  std::int32_t words;
};

// The compiled program's global variables and arrays, from the compiler's symbol table.
std::vector<Global> compiledglobals() {
  std::vector<Global> globals;
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symSCALAR || symtype(i) == symARRAY) {
      globals.push_back(Global{std::string(symname(i)), symref(i), std::max(1, symarity(i))});
    }
  }
  return globals;
}

// The names of an assembly program whose values lie in its data section or in the area of
// compiled programs' globals, each taken to run up to the next one or the section's end.
std::vector<Global> assemblyglobals() {
  using namespace vornax;
  const auto isdata = [](std::int32_t v) {
    return (v >= as.datastart && v < as.dataloc) || (v >= isa::dataStart && v < isa::stackStart);
  };
  std::vector<Global> globals;
  for (const AsmSymbol& s : as.table) {
    if (s.namelen > 0 && s.tag == tagName && s.value != NOVALUE && isdata(s.value)) {
      globals.push_back(Global{std::string(s.view()), s.value, 1});
    }
  }
  std::sort(globals.begin(), globals.end(), [](const Global& a, const Global& b) { return a.address < b.address; });
  for (std::size_t k = 0; k < globals.size(); ++k) {
    const std::int32_t end = k + 1 < globals.size() ? globals[k + 1].address
                             : globals[k].address < as.dataloc ? as.dataloc
                                                               : globals[k].address + 1;
    globals[k].words = std::max(1, end - globals[k].address);
  }
  return globals;
}

// ---------------------------------------------------------------- the session

enum class Kind { source, assembly, object };

// How the run stands after a call.
enum class Outcome { none, ready, paused, breakpoint, stopped, limit, fault };

// An outcome as the page receives it.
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

// Whether a run with this outcome has ended.
bool isover(Outcome o) { return o == Outcome::stopped || o == Outcome::limit || o == Outcome::fault; }

struct Fault {
  std::string message;  // "divide by zero", ...
  std::int32_t address = 0;
  int core = 0;
};

struct Stop {
  int core;
  std::int32_t address;
};

using Breaks = std::bitset<isa::memSize>;

// Everything the machine calls keep between them: the program last built, the run's
// options, the place of the schedule in its pass, and what the last steps did.
struct Session {
  Kind kind = Kind::source;
  std::string object;  // the object file the machine was loaded from
  std::vector<int> asmline = std::vector<int>(isa::memSize, 0);  // address -> line of the assembly pane, 0: none
  std::int32_t limit = vornsim::instructionLimit;
  int phase = 0;  // 0: core 0's turn in the pass, 1: core 1's
  Outcome outcome = Outcome::none;
  std::optional<Fault> fault;
  std::optional<Stop> breakpoint;  // where the last run stopped before executing
  std::array<std::vector<int>, isa::coreCount> changed;          // registers each core's last instruction changed
  std::array<std::optional<vornsim::MemWrite>, isa::coreCount> wrote;  // the word it wrote
  std::string output, notes, transcript;  // since the last call
  std::FILE* out = nullptr;
  std::FILE* notefile = nullptr;
  long steps = 0;  // executed by the current call
};

Session session;

// Points the machine's two sinks at the session's texts: the program's output and the
// simulator's own lines apart, and both in order in the transcript.
void opensinks() {
  if (session.out != nullptr) std::fclose(session.out);
  if (session.notefile != nullptr) std::fclose(session.notefile);
  session.out = openwriter(session.output, &session.transcript, true);
  session.notefile = openwriter(session.notes, &session.transcript, true);
}

// Loads the session's object file into a fresh machine and starts core 0, as vornsim does
// before its run loop. False, with the loader's message in notes, for a bad object file.
bool loadmachine() {
  opensinks();
  vornsim::resetmachine(session.out, session.notefile);
  session.phase = 0;
  session.fault.reset();
  session.breakpoint.reset();
  for (auto& c : session.changed) c.clear();
  for (auto& w : session.wrote) w.reset();
  std::FILE* in = openreader(session.object);
  bool ok = true;
  try {
    vornsim::loadfile(in);
    vornsim::startstate();
    vornsim::sim.core[0].active = true;
    vornsim::sim.core[1].active = false;
  } catch (const vorn::Exit&) {
    ok = false;
  }
  std::fclose(in);
  session.outcome = ok ? Outcome::ready : Outcome::none;
  return ok;
}

// ---------------------------------------------------------------- the schedule

// Ends a pass of the alternate schedule: the run ends once a core has passed the limit.
void endpass() {
  session.phase = 0;
  const auto& c = vornsim::sim.core;
  if (c[0].icount > session.limit || c[1].icount > session.limit) session.outcome = Outcome::limit;
}

// The core whose instruction comes next in vornsim's strict alternation (core 0, then core
// 1, each while active, the limit checked after each pass); -1 when the run is over. Asking
// twice gives the same core.
int nextcore() {
  const auto& c = vornsim::sim.core;
  while (!isover(session.outcome) && session.outcome != Outcome::none) {
    if (session.phase == 0) {
      if (!c[0].active && !c[1].active) {
        session.outcome = Outcome::stopped;
        break;
      }
      if (c[0].active) return 0;
      session.phase = 1;
    }
    if (c[1].active) return 1;
    endpass();
  }
  return -1;
}

// The schedule after core n executed an instruction.
void executed(int n) {
  if (n == 0) {
    session.phase = 1;
  } else {
    endpass();
  }
}

// Runs the next instruction the schedule picks. False when the run is over, or when the
// core that is next stands at a breakpoint (unless the last run stopped there already).
bool stepone(const Breaks* breaks) {
  const int n = nextcore();
  if (n < 0) return false;
  vornsim::Core& core = vornsim::sim.core[static_cast<std::size_t>(n)];
  const std::int32_t pc = core.pc;
  if (breaks != nullptr && pc >= 0 && pc < isa::memSize && breaks->test(static_cast<std::size_t>(pc))) {
    const bool resumed = session.breakpoint && session.breakpoint->core == n && session.breakpoint->address == pc;
    if (!resumed) {
      session.breakpoint = Stop{n, pc};
      session.outcome = Outcome::breakpoint;
      return false;
    }
  }
  session.breakpoint.reset();
  const Registers before = core.reg;
  vornsim::MemWrite write{};
  bool wrote = false;
  try {
    wrote = vornsim::executewatched(n, write);
  } catch (const vorn::Exit&) {
    session.fault = Fault{vornsim::sim.error.text != nullptr ? vornsim::sim.error.text : "", vornsim::sim.error.at, n};
    session.outcome = Outcome::fault;
  }
  ++session.steps;
  std::vector<int>& changed = session.changed[static_cast<std::size_t>(n)];
  changed.clear();
  for (int r = 0; r < isa::regCount; ++r) {
    if (before[static_cast<std::size_t>(r)] != core.reg[static_cast<std::size_t>(r)]) changed.push_back(r);
  }
  session.wrote[static_cast<std::size_t>(n)] = wrote ? std::optional(write) : std::nullopt;
  if (session.outcome == Outcome::fault) return false;
  session.outcome = Outcome::paused;
  executed(n);
  return true;
}

// The breakpoint addresses of a JSON array.
Breaks parsebreaks(const std::string& text) {
  Breaks breaks;
  const json list = json::parse(text, nullptr, false);
  if (!list.is_array()) return breaks;
  for (const json& a : list) {
    if (a.is_number_integer() && a.get<long>() >= 0 && a.get<long>() < isa::memSize) {
      breaks.set(static_cast<std::size_t>(a.get<long>()));
    }
  }
  return breaks;
}

// ---------------------------------------------------------------- state as JSON

// The line of the assembly pane that holds the instruction at addr; 0: none.
int asmlineof(std::int32_t addr) {
  return addr >= 0 && addr < isa::memSize ? session.asmline[static_cast<std::size_t>(addr)] : 0;
}

// The line of the program's own text that an assembly line belongs to; 0: not known. An
// assembly program is its own text. For a compiled program this waits for the toolchain
// library's line map of statements to assembly lines.
int sourcelineofasm(int line) { return session.kind == Kind::assembly ? line : 0; }

// The line of the program's own text that holds the instruction at addr; 0: not known.
int sourcelineof(std::int32_t addr) { return sourcelineofasm(asmlineof(addr)); }

// Whether the program's own lines are known for its addresses.
bool hassourcelines() { return session.kind == Kind::assembly; }

// One core as the page receives it.
json corejson(int n) {
  const vornsim::Core& c = vornsim::sim.core[static_cast<std::size_t>(n)];
  json write = nullptr;
  if (const auto& w = session.wrote[static_cast<std::size_t>(n)]) {
    write = json{{"address", w->addr}, {"old", w->old}, {"value", w->value}};
  }
  return json{{"pc", c.pc},
              {"active", c.active},
              {"icount", c.icount},
              {"regs", c.reg},
              {"changed", session.changed[static_cast<std::size_t>(n)]},
              {"write", write},
              {"asmLine", asmlineof(c.pc)},
              {"sourceLine", sourcelineof(c.pc)}};
}

// The machine as it stands, with what was printed since the last call, which it hands over.
std::string statejson() {
  if (session.outcome != Outcome::none) nextcore();  // a run whose last core stopped is over now
  json state{{"outcome", outcomename(session.outcome)},
             {"steps", session.steps},
             {"cores", json::array({corejson(0), corejson(1)})},
             {"output", latin1(session.output)},
             {"notes", latin1(session.notes)},
             {"transcript", latin1(session.transcript)},
             {"heap", vornsim::sim.heapptr},
             {"limit", session.limit},
             {"fault", nullptr},
             {"breakpoint", nullptr}};
  if (session.fault) {
    state["fault"] = json{{"message", session.fault->message},
                          {"address", session.fault->address},
                          {"core", session.fault->core},
                          {"asmLine", asmlineof(session.fault->address)},
                          {"sourceLine", sourcelineof(session.fault->address)}};
  }
  if (session.breakpoint && session.outcome == Outcome::breakpoint) {
    state["breakpoint"] = json{{"core", session.breakpoint->core}, {"address", session.breakpoint->address}};
  }
  session.output.clear();
  session.notes.clear();
  session.transcript.clear();
  session.steps = 0;
  return state.dump();
}

// ---------------------------------------------------------------- the calls

// The kind of a program by its name's extension.
Kind kindof(std::string_view name) {
  if (name.ends_with(".s")) return Kind::assembly;
  if (name.ends_with(".obj")) return Kind::object;
  return Kind::source;
}

// The globals as the page receives them.
json globalsjson(const std::vector<Global>& globals) {
  json list = json::array();
  for (const Global& g : globals) list.push_back(json{{"name", g.name}, {"address", g.address}, {"words", g.words}});
  return list;
}

// The addresses of the code and the assembly line each lies on, as pairs.
json addressjson() {
  json pairs = json::array();
  for (int a = 0; a < isa::memSize; ++a) {
    if (const int line = asmlineof(a); line > 0) pairs.push_back(json::array({a, line}));
  }
  return pairs;
}

// For each assembly line, the line of the program's own text it belongs to (0: none), from
// line 1 on; null while they are not known.
json sourcelinesjson(std::size_t asmlines) {
  if (!hassourcelines()) return nullptr;
  json lines = json::array();
  for (std::size_t k = 1; k <= asmlines; ++k) lines.push_back(sourcelineofasm(static_cast<int>(k)));
  return lines;
}

// The code words of an object file, one line each: its address, then the four numbers of
// its object line (op, r1, r2, imm) as the loaded word holds them. Each address's line is
// noted in asmline. The object file's own lines need not follow its words, so the words
// are shown from memory. Waits for the toolchain library's disassembler.
std::string objectcodewords() {
  std::FILE* in = openreader(session.object);
  vornsim::readnum(in);  // the magic number, which the loader checked
  const std::int32_t start = vornsim::readnum(in).value_or(0);
  const std::int32_t count = vornsim::readnum(in).value_or(0);
  std::fclose(in);
  std::string text;
  for (std::int32_t k = 0; k < count && start + k < isa::memSize; ++k) {
    const std::int32_t addr = start + k;
    const isa::Fields f = isa::decode(vornsim::sim.mem[static_cast<std::size_t>(addr)]);
    text += std::to_string(addr) + ": " + std::to_string(f.op) + " " + std::to_string(f.r1) + " " +
            std::to_string(f.r2) + " " + std::to_string(f.imm) + "\n";
    session.asmline[static_cast<std::size_t>(addr)] = static_cast<int>(k) + 1;
  }
  return text;
}

// A kind as the page receives it.
const char* kindname(Kind k) {
  return k == Kind::source ? "source" : k == Kind::assembly ? "assembly" : "object";
}

// The compile stage of a build: the assembly text, or nothing after noting the assembly
// written up to compile's message and the message itself in the result.
std::optional<std::string> compilestage(const std::string& text, json& result) {
  const Stage compiled = compileprogram(text);
  if (compiled.ok) return compiled.output;
  const std::string_view message = lastline(compiled.output);
  const auto before = static_cast<std::size_t>(message.data() - compiled.output.data());
  result["assembly"] = latin1(std::string_view(compiled.output).substr(0, before));
  result["diagnostics"].push_back(tojson(compilediagnostic(message, text)));
  return std::nullopt;
}

// The assemble stage of a build: the listing and its lines in the result, and the object
// file in the session; false after noting vornax's message.
bool assemblestage(const std::string& assembly, json& result) {
  const Assembly assembled = assembleprogram(assembly);
  result["listing"] = latin1(assembled.listing);
  if (!assembled.ok) {
    json entry = tojson(assemblydiagnostic(lastline(assembled.messages), assembly));
    const std::string_view messages = assembled.messages;
    entry["message"] = latin1(messages.substr(0, messages.find_last_not_of('\n') + 1));  // all of its lines
    result["diagnostics"].push_back(entry);
    return false;
  }
  session.object = assembled.object;
  ListingLines lines = listinglines(assembled.listing, assembly);
  session.asmline = std::move(lines.asmline);
  result["listingLines"] = lines.entries;
  return true;
}

// The load stage of a build: the machine loaded, and what the page shows of the code;
// false after noting the loader's message.
bool loadstage(json& result) {
  if (!loadmachine()) {
    result["diagnostics"].push_back(json{{"stage", "load"}, {"message", latin1(session.notes)}, {"line", 0}, {"column", 0}});
    session.notes.clear();
    session.transcript.clear();
    return false;
  }
  if (session.kind == Kind::object) result["assembly"] = objectcodewords();
  result["addresses"] = addressjson();
  result["sourceLines"] = sourcelinesjson(splitlines(result["assembly"].get_ref<const std::string&>()).size());
  return true;
}

// Compiles, assembles and loads a program named by its kind's file extension, into a fresh
// machine when all stages succeed.
std::string build(const std::string& name, const std::string& text) {
  session.kind = kindof(name);
  session.outcome = Outcome::none;
  session.object.clear();
  std::fill(session.asmline.begin(), session.asmline.end(), 0);
  json result{{"kind", kindname(session.kind)}, {"ok", false}, {"assembly", ""}, {"listing", ""}, {"object", ""},
              {"diagnostics", json::array()}, {"addresses", json::array()}, {"listingLines", json::array()},
              {"sourceLines", nullptr}, {"globals", json::array()}};
  std::string assembly = text;
  if (session.kind == Kind::source) {
    std::optional<std::string> compiled = compilestage(text, result);
    if (!compiled) return result.dump();
    assembly = std::move(*compiled);
    result["globals"] = globalsjson(compiledglobals());
  }
  if (session.kind == Kind::object) {
    session.object = text;
  } else {
    result["assembly"] = latin1(assembly);
    if (!assemblestage(assembly, result)) return result.dump();
    if (session.kind == Kind::assembly) result["globals"] = globalsjson(assemblyglobals());
  }
  result["object"] = latin1(session.object);
  result["ok"] = loadstage(result);
  return result.dump();
}

// Reloads the last program into a fresh machine with new options; gives the state or an error.
std::string reset(const std::string& options) {
  const json o = json::parse(options, nullptr, false);
  if (o.is_object()) {
    const json limit = o.value("limit", json(session.limit));
    if (!limit.is_number_integer() || limit.get<long>() < 0 || limit.get<long>() > 2000000000L) {
      return json{{"error", "the instruction limit must be a number from 0 to 2000000000"}}.dump();
    }
    const std::string schedule = o.value("schedule", std::string("alternate"));
    if (schedule != "alternate") return json{{"error", "this build runs the cores in alternation only"}}.dump();
    session.limit = static_cast<std::int32_t>(limit.get<long>());
  }
  if (session.object.empty() || !loadmachine()) return json{{"error", "no program is loaded"}}.dump();
  return statejson();
}

// Runs count instructions, breakpoints aside.
std::string step(int count) {
  for (int k = 0; k < count && stepone(nullptr); ++k) {
  }
  return statejson();
}

// Runs instructions until the chosen core stands on another line of the program's text, on
// its first instruction after core 1 was started, or back where it began (one round of a
// loop on one line); a breakpoint and the end of the run stop it too.
std::string stepline(int n, const std::string& breaktext) {
  if (n < 0 || n >= isa::coreCount) return json{{"error", "no such core"}}.dump();
  if (!hassourcelines()) return json{{"error", "the lines of this program are not known for its addresses"}}.dump();
  const Breaks breaks = parsebreaks(breaktext);
  const vornsim::Core& core = vornsim::sim.core[static_cast<std::size_t>(n)];
  const bool wasactive = core.active;
  const std::int32_t startpc = core.pc;
  const int startline = sourcelineof(startpc);
  const long cap = 2L * session.limit + 2;
  for (long k = 0; k < cap && stepone(&breaks); ++k) {
    if (!wasactive) {
      if (core.active) break;
      continue;
    }
    if (!core.active || core.pc == startpc) break;
    if (const int line = sourcelineof(core.pc); line != 0 && line != startline) break;
  }
  return statejson();
}

// Runs up to maxsteps instructions, stopping at a breakpoint.
std::string run(int maxsteps, const std::string& breaktext) {
  const Breaks breaks = parsebreaks(breaktext);
  for (int k = 0; k < maxsteps && stepone(&breaks); ++k) {
  }
  return statejson();
}

// The state, changing nothing.
std::string state() { return statejson(); }

// Words of memory from an address, those that lie in memory.
std::string memory(int from, int count) {
  json words = json::array();
  for (int a = std::max(0, from); a < std::min(isa::memSize, from + std::max(0, count)); ++a) {
    words.push_back(vornsim::sim.mem[static_cast<std::size_t>(a)]);
  }
  return json{{"from", std::max(0, from)}, {"words", words}}.dump();
}

}  // namespace studio

EMSCRIPTEN_BINDINGS(vorn_studio) {
  emscripten::function("build", &studio::build);
  emscripten::function("reset", &studio::reset);
  emscripten::function("step", &studio::step);
  emscripten::function("stepLine", &studio::stepline);
  emscripten::function("run", &studio::run);
  emscripten::function("state", &studio::state);
  emscripten::function("memory", &studio::memory);
}
