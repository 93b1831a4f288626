// The machine as the client looks at it while the run stands: the threads (the cores that have
// started), each core's frames with their function and line, the scopes of a frame (its locals
// by name with their registers, the globals, the registers), a name or a register evaluated,
// the memory read as bytes (word N at bytes 4N to 4N + 3, its low byte first), and the code
// text given as a source of its own.
#include <charconv>

#include "adapter.hpp"
#include "debug/names.hpp"
#include "build/program.hpp"
#include "run/registers.hpp"
#include "text/joined.hpp"
#include "text/lines.hpp"

namespace dap {

namespace {

using toolchain::joined;

constexpr int codeReference = 1;
constexpr int framesPerCore = 1000;
constexpr int scopeLocals = 1, scopeGlobals = 2, scopeRegisters = 3;
constexpr int elementsBase = 100000;  // a global array's elements: this plus the global's index

int frameid(int core, std::size_t depth) { return core * framesPerCore + static_cast<int>(depth) + 1; }

// Base64, as the protocol carries memory.
std::string base64(const std::string& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << 16;
    if (k + 1 < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8;
    if (k + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[k + 2]);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += k + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += k + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

// A whole decimal number, or nothing.
std::optional<long long> number(std::string_view text) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}


json variable(const std::string& name, std::int64_t value, const std::string& type, int ref = 0) {
  return json{{"name", name}, {"value", std::to_string(value)}, {"type", type}, {"variablesReference", ref}};
}

}  // namespace

void Adapter::threads(const json& r) {
  json list = json::array({{{"id", 1}, {"name", "core 0"}}});
  if (d_ && (d_->session().cpu(1).active || d_->session().core(1).count > 0)) list.push_back({{"id", 2}, {"name", "core 1"}});
  respond(r, {{"threads", list}});
}

json Adapter::sourcefor(int line, std::int32_t pc, int& shown) const {
  const toolchain::Program& p = d_->program();
  if (line > 0 && p.kind != toolchain::Kind::object) {
    shown = line;
    const std::string name = p.path.substr(p.path.find_last_of('/') + 1);
    return json{{"name", name}, {"path", p.path}};
  }
  shown = d_->index().codeline(pc);
  return json{{"name", p.kind == toolchain::Kind::source ? toolchain::assemblyname(p.path) : p.path + " (disassembly)"},
              {"sourceReference", codeReference}};
}

void Adapter::stacktrace(const json& r) {
  if (!d_) return refuse(r, "the program is not running");
  const int core = coreof(r.value("arguments", json::object()));
  const std::vector<toolchain::Frame> frames = d_->frames(core);
  json list = json::array();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const toolchain::Frame& f = frames[k];
    int line = 0;
    const json src = sourcefor(f.line, f.pc, line);
    json frame{{"id", frameid(core, k)}, {"name", f.function.empty() ? "(no function)" : f.function}, {"source", src},
               {"line", line}, {"column", f.place.column > 0 ? f.place.column : 1},
               {"instructionPointerReference", std::to_string(f.pc)}};
    list.push_back(std::move(frame));
  }
  respond(r, {{"stackFrames", list}, {"totalFrames", list.size()}});
}

void Adapter::scopes(const json& r) {
  const int frame = r.value("arguments", json::object()).value("frameId", 0);
  respond(r, {{"scopes",
               {{{"name", "Locals"}, {"presentationHint", "locals"}, {"variablesReference", frame * 4 + scopeLocals}, {"expensive", false}},
                {{"name", "Globals"}, {"variablesReference", frame * 4 + scopeGlobals}, {"expensive", false}},
                {{"name", "Registers"}, {"presentationHint", "registers"}, {"variablesReference", frame * 4 + scopeRegisters},
                 {"expensive", false}}}}});
}

void Adapter::variables(const json& r) {
  if (!d_) return refuse(r, "the program is not running");
  const int ref = r.value("arguments", json::object()).value("variablesReference", 0);
  const toolchain::Session& s = d_->session();
  const std::vector<toolchain::Global> globals = toolchain::globalsof(d_->program());
  json list = json::array();
  if (ref >= elementsBase) {
    const auto g = static_cast<std::size_t>(ref - elementsBase);
    if (g < globals.size()) {
      for (std::int32_t k = 0; k < globals[g].words; ++k) {
        list.push_back(variable(joined("[", std::to_string(k), "]"), s.word(globals[g].address + k),
                                joined("word ", std::to_string(globals[g].address + k))));
      }
    }
    return respond(r, {{"variables", list}});
  }
  const int frame = ref / 4 - 1;
  const int core = frame / framesPerCore;
  const auto depth = static_cast<std::size_t>(frame % framesPerCore);
  if (core < 0 || core >= isa::coreCount) return respond(r, {{"variables", list}});
  switch (ref % 4) {
    case scopeLocals: {
      const std::vector<toolchain::Frame> frames = d_->frames(core);
      if (depth >= frames.size()) break;
      for (const toolchain::LocalValue& l : frames[depth].locals) {
        list.push_back(variable(l.name, l.value, std::string(toolchain::regname(l.reg))));
      }
      break;
    }
    case scopeGlobals:
      for (std::size_t g = 0; g < globals.size(); ++g) {
        const toolchain::Global& gl = globals[g];
        if (gl.array || gl.words > 1) {
          std::string shown = "[";
          for (std::int32_t k = 0; k < gl.words && k < 16; ++k) shown += joined(k > 0 ? ", " : "", std::to_string(s.word(gl.address + k)));
          shown += gl.words > 16 ? ", ...]" : "]";
          list.push_back({{"name", gl.name}, {"value", shown}, {"type", joined("words ", std::to_string(gl.address), "..", std::to_string(gl.address + gl.words - 1))},
                          {"variablesReference", elementsBase + static_cast<int>(g)}, {"indexedVariables", gl.words},
                          {"memoryReference", std::to_string(gl.address * 4)}});
        } else {
          json v = variable(gl.name, s.word(gl.address), joined("word ", std::to_string(gl.address)));
          v["memoryReference"] = std::to_string(gl.address * 4);
          list.push_back(std::move(v));
        }
      }
      break;
    case scopeRegisters: {
      const toolchain::CoreState c = s.cpu(core);
      list.push_back(variable("pc", c.pc, "address"));
      for (int k = 0; k < isa::regCount; ++k) {
        list.push_back(variable(std::string(toolchain::regname(k)), c.reg[static_cast<std::size_t>(k)], joined("r", std::to_string(k))));
      }
      break;
    }
    default: break;
  }
  respond(r, {{"variables", list}});
}

void Adapter::evaluate(const json& r) {
  if (!d_) return refuse(r, "the program is not running");
  const json args = r.value("arguments", json::object());
  std::string text = args.value("expression", "");
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  const int frame = args.value("frameId", frameid(core_, 0)) - 1;
  const int core = std::clamp(frame / framesPerCore, 0, isa::coreCount - 1);
  const auto depth = static_cast<std::size_t>(std::max(0, frame % framesPerCore));
  const toolchain::Session& s = d_->session();
  const auto word = [&](std::int32_t addr) {
    respond(r, {{"result", std::to_string(s.word(addr))}, {"variablesReference", 0}, {"memoryReference", std::to_string(addr * 4)}});
  };
  const toolchain::Named n = toolchain::namedin(*d_, core, depth, text);
  switch (n.kind) {
    case toolchain::Named::none: return refuse(r, n.why);
    case toolchain::Named::local:
      return respond(r, {{"result", std::to_string(n.value)}, {"type", toolchain::regname(n.reg)}, {"variablesReference", 0}});
    case toolchain::Named::corereg:
      return respond(r, {{"result", std::to_string(s.cpu(core).reg[static_cast<std::size_t>(n.reg)])},
                         {"variablesReference", 0}});
    case toolchain::Named::word: return word(n.from);
    case toolchain::Named::words: {
      std::string shown = "[";
      for (std::int32_t a = n.from; a <= n.to; ++a) shown += joined(a > n.from ? ", " : "", std::to_string(s.word(a)));
      return respond(r, {{"result", shown + "]"}, {"variablesReference", elementsBase + n.global},
                         {"memoryReference", std::to_string(n.from * 4)}});
    }
  }
}

void Adapter::readmemory(const json& r) {
  if (!d_) return refuse(r, "the program is not running");
  const json args = r.value("arguments", json::object());
  const std::optional<long long> base = number(args.value("memoryReference", ""));
  if (!base) return refuse(r, "a memory reference is a byte address: 4 times a word's address");
  const long long from = *base + args.value("offset", 0LL);
  const long long count = std::max(0LL, args.value("count", 0LL));
  const long long bytes = static_cast<long long>(isa::memSize) * 4;
  const long long start = std::clamp(from, 0LL, bytes);
  const long long end = std::clamp(from + count, start, bytes);
  std::string data;
  for (long long b = start; b < end; ++b) {
    const auto w = static_cast<std::uint32_t>(d_->session().word(static_cast<std::int32_t>(b / 4)));
    data += static_cast<char>((w >> (8 * (b % 4))) & 0xFF);
  }
  respond(r, {{"address", std::to_string(start)}, {"data", base64(data)}, {"unreadableBytes", count - (end - start)}});
}

void Adapter::source(const json& r) {
  if (!d_) return refuse(r, "the program is not running");
  respond(r, {{"content", d_->index().codetext()}, {"mimeType", "text/x-vorn-asm"}});
}

}  // namespace dap
