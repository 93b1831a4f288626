#include "debugconsole.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

#include "build/disassemble.hpp"
#include "debug/explain.hpp"
#include "debug/names.hpp"
#include "diagnose/diagnostics.hpp"
#include "run/outcomes.hpp"
#include "run/registers.hpp"
#include "text/bytechars.hpp"
#include "text/joined.hpp"
#include "tracejson.hpp"
#include "text/lines.hpp"

namespace vorn {

namespace {

using nlohmann::ordered_json;
using toolchain::joined;
using toolchain::StopReason;

std::string num(std::int64_t n) { return std::to_string(n); }

// A whole decimal number, or nothing.
std::optional<long> number(std::string_view text) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The aliases of the commands, and the command each stands for.
// clang-format off
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> aliases = {{
    {"si", "stepi"}, {"s", "step"}, {"n", "next"}, {"c", "continue"}, {"rsi", "reverse-stepi"},
    {"back", "reverse-stepi"}, {"rs", "reverse-step"}, {"rn", "reverse-next"}, {"rc", "reverse-continue"},
    {"p", "print"}, {"bt", "backtrace"},
}};
// clang-format on

constexpr const char* helptext =
    "Commands (abbreviations in brackets):\n"
    "  stepi (si)              one instruction of the run, on the core the schedule picks\n"
    "  step (s)                to the next statement, into calls\n"
    "  next (n)                to the next statement, over calls\n"
    "  finish                  out of the function, back in its caller\n"
    "  continue (c)            to a breakpoint, a watched change or the end\n"
    "  reverse-stepi (rsi, back)  undo the run's last instruction\n"
    "  reverse-step (rs)       back to the statement before, into calls\n"
    "  reverse-next (rn)       back to the statement before, over calls\n"
    "  reverse-finish          back to the call of this function\n"
    "  reverse-continue (rc)   back to the last breakpoint or change, or the start\n"
    "  goto N                  to step N of the run\n"
    "  break LINE | *ADDR | FUNCTION   set a breakpoint\n"
    "  delete [N]              delete breakpoint N, or all\n"
    "  info breakpoints        the breakpoints and watches\n"
    "  watch NAME              stop when it changes\n"
    "  print (p) NAME | $REG | *ADDR   a local, a global, a register, a memory word\n"
    "  who NAME | $REG | *ADDR        what wrote it last\n"
    "  backtrace (bt)          the frames of the core followed\n"
    "  list                    the source around the current line\n"
    "  regs                    the registers of the core followed\n"
    "  mem FROM-TO             memory words\n"
    "  core 0|1                the core that step, next and finish follow\n"
    "  explain                 what the next instruction does, and its line\n"
    "  help                    this text\n"
    "  quit                    leave\n";

}  // namespace

DebugConsole::DebugConsole(toolchain::Debugger& d, std::FILE* out, bool json) : d_(d), out_(out), json_(json) {}

// ---------------------------------------------------------------- answers

void DebugConsole::error(const std::string& text) {
  if (json_) {
    std::fprintf(out_, "%s\n", ordered_json{{"kind", "error"}, {"message", text}}.dump().c_str());
  } else {
    std::fprintf(out_, "%s\n", text.c_str());
  }
}

void DebugConsole::info(const std::string& text) {
  if (json_) {
    std::fprintf(out_, "%s\n", ordered_json{{"kind", "info"}, {"text", text}}.dump().c_str());
  } else {
    std::fputs(text.c_str(), out_);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', out_);
  }
}

void DebugConsole::value(const std::string& name, const std::string& shown) {
  if (json_) {
    std::fprintf(out_, "%s\n", ordered_json{{"kind", "value"}, {"name", name}, {"value", shown}}.dump().c_str());
  } else {
    std::fprintf(out_, "%s = %s\n", name.c_str(), shown.c_str());
  }
}

// What the program printed since the last answer, and vornsim's lines.
void DebugConsole::output() {
  const toolchain::Printed p = d_.session().printed();
  fresh_ = p.output.size() > printed_ ? std::string(p.output.substr(printed_)) : "";
  freshnotes_ = p.notes.size() > noted_ ? std::string(p.notes.substr(noted_)) : "";
  printed_ = p.output.size();  // after going back, the output is shorter: nothing is shown
  noted_ = p.notes.size();
  if (fresh_.empty()) return;
  if (json_) {
    std::fprintf(out_, "%s\n", ordered_json{{"kind", "output"}, {"text", toolchain::bytechars(fresh_)}}.dump().c_str());
  } else {
    std::fwrite(fresh_.data(), 1, fresh_.size(), out_);
    if (fresh_.back() != '\n') std::fputc('\n', out_);  // the answers begin on lines of their own
  }
}

// The stop's fixed form: where the core stands, the instruction it runs next, and what the
// last step changed.
void DebugConsole::stopline(int core) {
  const toolchain::Session& s = d_.session();
  const toolchain::CodeIndex& index = d_.index();
  const toolchain::CoreState c = s.cpu(core);
  const bool source = d_.program().kind == toolchain::Kind::source;
  const int line = source ? index.line(c.pc) : 0;
  std::string text = line != 0 ? toolchain::textline(d_.program().text, line) : "";
  text.erase(0, text.find_first_not_of(" \t"));
  const std::string_view listed = index.instruction(c.pc, s.word(c.pc));
  const std::string next = c.pc < 0 || c.pc >= isa::memSize ? "outside memory"
                           : listed.empty()                ? toolchain::instructiontext(isa::decode(s.word(c.pc)))
                                                           : std::string(listed);
  std::string changed;
  const int latest = d_.latest();
  if (latest >= 0 && d_.last(latest)->number == s.steps()) {
    const toolchain::StepRecord& r = *d_.last(latest);
    for (int k = 1; k < isa::regCount; ++k) {
      const auto u = static_cast<std::size_t>(k);
      if (r.before[u] == r.after[u]) continue;
      changed += joined(changed.empty() ? "" : ", ", toolchain::regname(k), " ", num(r.before[u]), " -> ",
                        num(r.after[u]));
    }
    if (r.wrote) {
      changed += joined(changed.empty() ? "" : ", ", "[", num(r.write.addr), "] ", num(r.write.old), " -> ",
                        num(r.write.value));
    }
  }
  if (json_) {
    // The keys of a step of vorn trace --json, of the step that brought the run here (none
    // before the first), then where the core stands.
    ordered_json j{{"kind", "stop"}, {"reason", reason_}};
    if (latest >= 0 && d_.last(latest)->number == s.steps()) {
      toolchain::TracedStep t;
      t.record = *d_.last(latest);
      t.out = fresh_;
      t.note = freshnotes_;
      t.fault = s.fault() != nullptr && s.ended();
      t.outside = t.fault && s.fault()->fetch;
      t.line = index.line(t.record.pc);
      t.function = index.function(t.record.pc);
      j.update(stepjson(t, d_.program(), index));
    } else {
      j["step"] = s.steps();
    }
    j["next"] = ordered_json{{"core", core}, {"pc", c.pc}, {"text", next}, {"line", line}, {"source", text}};
    std::fprintf(out_, "%s\n", j.dump(-1, ' ', false, ordered_json::error_handler_t::replace).c_str());
    return;
  }
  std::fprintf(out_, "step %ld, core %d, line %d%s%s\n", s.steps(), core, line, text.empty() ? "" : ": ",
               toolchain::shown(text).c_str());
  std::fprintf(out_, "  %d: %s\n", c.pc, toolchain::shown(next).c_str());
  if (!changed.empty()) std::fprintf(out_, "  changed: %s\n", changed.c_str());
}

// The run's end, told once: how each core's part ended, and a run-time error's diagnostic.
void DebugConsole::ending() {
  if (ended_ || d_.state() != toolchain::RunState::ended) return;
  ended_ = true;
  const toolchain::Session& s = d_.session();
  std::string text;
  for (int n = 0; n < isa::coreCount; ++n) {
    if (s.core(n).end == toolchain::coreNone) continue;  // a core that never ran has nothing to tell
    text += joined("vorn: core ", num(n), " ", toolchain::told(s, n, toolchain::Surface::run), "\n");
  }
  if (s.fault() != nullptr) text += toolchain::render(toolchain::faultdiagnostic(d_.program(), s));
  if (json_) {
    // The keys of trace's summary, from a trace of the same run (it goes the same way).
    toolchain::Tracer t(d_.program());
    ordered_json j{{"kind", "end"}};
    if (t.load()) {
      t.start(s.options());
      toolchain::TracedStep step;
      while (t.step(step)) {
      }
      j.update(summaryjson(t));
    }
    j["report"] = text;
    std::fprintf(out_, "%s\n", j.dump(-1, ' ', false, ordered_json::error_handler_t::replace).c_str());
    return;
  }
  std::fputs(text.c_str(), out_);
}

void DebugConsole::stop(const toolchain::Stop& st) {
  output();
  static constexpr std::array<const char*, 10> reasons = {"none",   "entry", "step",  "breakpoint", "pause",
                                                          "watch",  "budget", "ended", "start",      "none"};
  reason_ = reasons[std::min(reasons.size() - 1, static_cast<std::size_t>(st.reason))];
  if (st.core >= 0 && (st.reason == StopReason::breakpoint || st.reason == StopReason::watch)) core_ = st.core;
  switch (st.reason) {
    case StopReason::breakpoint: info(joined("breakpoint ", num(st.breakpoint))); break;
    case StopReason::watch: info(joined("watch ", num(st.breakpoint), " changed")); break;
    case StopReason::start: info("the start of the run"); break;
    case StopReason::pause: info("paused"); break;
    case StopReason::budget: info("stopped after a million instructions; continue goes on"); break;
    default: break;
  }
  if (d_.state() == toolchain::RunState::ended) {
    ending();
    return;
  }
  // The core that made a step of the run, else the core followed.
  stopline(st.core >= 0 ? st.core : core_);
}

void DebugConsole::begin() {
  reason_ = "entry";
  stopline(core_);
}

int DebugConsole::status() const {
  if (d_.state() != toolchain::RunState::ended) return toolchain::statusOk;
  return toolchain::exitstatus(d_.session().status(), toolchain::Ender::run);
}

// ---------------------------------------------------------------- the commands

bool DebugConsole::command(const std::string& line) {
  std::istringstream in(line.empty() ? last_ : line);
  Words w;
  for (std::string word; in >> word;) w.push_back(word);
  if (w.empty()) return true;
  if (!line.empty()) last_ = line;
  for (const auto& [alias, full] : aliases) {
    if (w[0] == alias) w[0] = full;
  }
  if (w[0] == "quit" || w[0] == "q") return false;
  dispatch(w);
  std::fflush(out_);
  return true;
}

void DebugConsole::dispatch(const Words& w) {
  const std::string& c = w[0];
  const bool ended = d_.state() == toolchain::RunState::ended;
  const auto forward = [&](auto step) {
    if (ended) {
      ending();
      error("the run has ended; reverse commands and goto go back");
      return;
    }
    stop(step());
  };
  if (c == "stepi") return forward([&] { return d_.stepinstruction(); });
  if (c == "step") return forward([&] { return d_.stepinto(core_); });
  if (c == "next") return forward([&] { return d_.stepover(core_); });
  if (c == "finish") return forward([&] { return d_.stepout(core_); });
  if (c == "continue") return forward([&] { return d_.run(std::numeric_limits<long>::max()); });
  const auto back = [&](const toolchain::Stop& s) {
    ended_ = false;
    stop(s);
  };
  if (c == "reverse-stepi") return back(d_.stepback());
  if (c == "reverse-step") return back(d_.reversestep(core_));
  if (c == "reverse-next") return back(d_.reversenext(core_));
  if (c == "reverse-finish") return back(d_.reversefinish(core_));
  if (c == "reverse-continue") return back(d_.reversecontinue());
  if (c == "goto") {
    const std::optional<long> n = w.size() == 2 ? number(w[1]) : std::nullopt;
    if (!n || *n < 0) return error("goto takes a step number: goto N");
    return back(d_.gotostep(*n));
  }
  if (c == "break" || c == "b") return breakcmd(w);
  if (c == "delete" || c == "d") return deletecmd(w);
  if (c == "info" || c == "i") return infocmd(w);
  if (c == "watch") return watchcmd(w);
  if (c == "print") return printcmd(w);
  if (c == "who") return whocmd(w);
  if (c == "backtrace") return backtrace();
  if (c == "list" || c == "l") return list();
  if (c == "regs") return regs();
  if (c == "mem") return mem(w);
  if (c == "core") return corecmd(w);
  if (c == "explain") return explaincmd();
  if (c == "help" || c == "h") return help();
  error(joined("no command '", toolchain::shown(c), "'; help lists them"));
}

void DebugConsole::breakcmd(const Words& w) {
  if (w.size() != 2) return error("break takes a line, *ADDRESS or a function: break 12, break *104, break main");
  const std::string& what = w[1];
  int id = 0;
  std::string where;
  if (what[0] == '*') {
    const std::optional<long> a = number(std::string_view(what).substr(1));
    if (!a || *a < 0 || *a >= isa::memSize) return error("break *ADDRESS takes an address from 0 to 19999");
    id = d_.addbreak(toolchain::BreakKind::address, static_cast<std::int32_t>(*a));
    where = joined("address ", num(*a));
  } else if (const std::optional<long> line = number(what)) {
    if (*line <= 0) return error("break takes a line from 1");
    const bool source = d_.program().kind != toolchain::Kind::object;
    id = d_.addbreak(source ? toolchain::BreakKind::line : toolchain::BreakKind::asmline, static_cast<std::int32_t>(*line));
    where = joined("line ", num(*line));
  } else {
    id = d_.addbreak(what);
    where = what;
  }
  for (const toolchain::Breakpoint& b : d_.breakpoints()) {
    if (b.id != id) continue;
    if (!b.verified) return info(joined("breakpoint ", num(id), " at ", toolchain::shown(where), ": no code there"));
    const int line = d_.index().line(b.addresses.front());
    info(joined("breakpoint ", num(id), " at ", toolchain::shown(where), " (address ", num(b.addresses.front()),
                line != 0 && b.kind != toolchain::BreakKind::line ? joined(", line ", num(line)) : "", ")"));
  }
}

void DebugConsole::deletecmd(const Words& w) {
  if (w.size() == 1) {
    d_.clearbreaks();
    return info("every breakpoint and watch deleted");
  }
  const std::optional<long> id = number(w[1]);
  if (!id || !d_.removebreak(static_cast<int>(*id))) return error(joined("no breakpoint ", toolchain::shown(w[1])));
  info(joined("breakpoint ", num(*id), " deleted"));
}

void DebugConsole::infocmd(const Words& w) {
  if (w.size() < 2 || (w[1] != "breakpoints" && w[1] != "b" && w[1] != "break" && w[1] != "watch")) {
    return error("info takes breakpoints: info breakpoints");
  }
  std::string text;
  for (const toolchain::Breakpoint& b : d_.breakpoints()) {
    std::string where;
    switch (b.kind) {
      case toolchain::BreakKind::address: where = joined("address ", num(b.address)); break;
      case toolchain::BreakKind::line:
      case toolchain::BreakKind::asmline: where = joined("line ", num(b.line)); break;
      case toolchain::BreakKind::function: where = toolchain::shown(b.function); break;
    }
    text += joined(num(b.id), "  breakpoint at ", where, b.verified ? "" : " (no code there)", "\n");
  }
  for (const toolchain::Watch& x : d_.watches()) text += joined(num(x.id), "  watch ", x.name, "\n");
  info(text.empty() ? "no breakpoints or watches" : text);
}


void DebugConsole::printcmd(const Words& w) {
  if (w.size() != 2) return error("print takes a name, $REGISTER or *ADDRESS");
  const toolchain::Named n = toolchain::namedin(d_, core_, 0, w[1]);
  const toolchain::Session& s = d_.session();
  switch (n.kind) {
    case toolchain::Named::none: return error(n.why);
    case toolchain::Named::local: return value(w[1], num(n.value));
    case toolchain::Named::corereg: return value(w[1], num(s.cpu(core_).reg[static_cast<std::size_t>(n.reg)]));
    case toolchain::Named::word: return value(w[1], num(s.word(n.from)));
    case toolchain::Named::words: {
      std::string list = "[";
      for (std::int32_t a = n.from; a <= n.to; ++a) list += joined(a == n.from ? "" : ", ", num(s.word(a)));
      return value(w[1], list + "]");
    }
  }
}

void DebugConsole::whocmd(const Words& w) {
  if (w.size() != 2) return error("who takes a name, $REGISTER or *ADDRESS");
  const toolchain::Named n = toolchain::namedin(d_, core_, 0, w[1]);
  const toolchain::Session& s = d_.session();
  const bool source = d_.program().kind == toolchain::Kind::source;
  struct Writer {
    long step;
    int core;
    std::int32_t pc;
  };
  std::optional<Writer> writer;
  std::int32_t now = 0;
  switch (n.kind) {
    case toolchain::Named::none: return error(n.why);
    case toolchain::Named::local:
    case toolchain::Named::corereg: {
      now = s.cpu(core_).reg[static_cast<std::size_t>(n.reg)];
      const std::optional<std::int32_t> fp =
          n.kind == toolchain::Named::local ? std::optional<std::int32_t>(n.fp) : std::nullopt;
      if (const std::optional<toolchain::StepRecord> r = d_.lastregwrite(core_, n.reg, fp)) {
        writer = Writer{r->number, r->core, r->pc};
      }
      break;
    }
    case toolchain::Named::word:
    case toolchain::Named::words: {
      for (std::int32_t a = n.from; a <= n.to; ++a) {
        const std::optional<toolchain::WordWrite> x = d_.history().lastwrite(a, s.steps());
        if (x && (!writer || x->step > writer->step)) {
          writer = Writer{x->step, x->core, x->pc};
          now = s.word(a);
        }
      }
      if (!writer) now = s.word(n.from);
      break;
    }
  }
  const int line = writer && source ? d_.index().line(writer->pc) : 0;
  if (json_) {
    ordered_json j{{"kind", "who"}, {"name", w[1]}, {"value", now}};
    if (writer) {
      j["step"] = writer->step;
      j["core"] = writer->core;
      j["pc"] = writer->pc;
      j["line"] = line;
    }
    std::fprintf(out_, "%s\n", j.dump().c_str());
    return;
  }
  if (!writer) {
    std::fprintf(out_, "%s = %d, never written\n", w[1].c_str(), now);
    return;
  }
  std::fprintf(out_, "%s = %d, written at step %ld by core %d, line %d\n", w[1].c_str(), now, writer->step, writer->core,
               line);
}

void DebugConsole::watchcmd(const Words& w) {
  if (w.size() != 2) return error("watch takes a name, $REGISTER or *ADDRESS");
  const toolchain::Named n = toolchain::namedin(d_, core_, 0, w[1]);
  if (n.kind == toolchain::Named::none) return error(n.why);
  toolchain::Watch x;
  x.name = w[1];
  if (n.kind == toolchain::Named::corereg || n.kind == toolchain::Named::local) {
    x.core = core_;
    x.reg = n.reg;
  } else {
    x.from = n.from;
    x.to = n.to;
  }
  info(joined("watch ", num(d_.addwatch(x)), ": ", toolchain::shown(w[1])));
}

void DebugConsole::backtrace() {
  const std::vector<toolchain::Frame> frames = d_.frames(core_);
  std::string text;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const toolchain::Frame& f = frames[k];
    std::string locals;
    for (const toolchain::LocalValue& l : f.locals) locals += joined(locals.empty() ? "" : ", ", l.name, " = ", num(l.value));
    text += joined("#", num(static_cast<long>(k)), " ", f.function.empty() ? "?" : toolchain::shown(f.function), " (",
                   locals, ") at line ", num(d_.program().kind == toolchain::Kind::source ? f.line : 0), ", address ",
                   num(f.pc), "\n");
  }
  info(text);
}

void DebugConsole::list() {
  const toolchain::CoreState c = d_.session().cpu(core_);
  const bool source = d_.program().kind == toolchain::Kind::source;
  const int line = source ? d_.index().line(c.pc) : d_.index().codeline(c.pc);
  const std::string& text = source ? d_.program().text : d_.index().codetext();
  if (line == 0) return info("no line here: the core stands in code of no statement");
  std::string shown;
  const int last = toolchain::linecount(text);
  for (int k = std::max(1, line - 5); k <= std::min(last, line + 5); ++k) {
    shown += joined(k == line ? "=> " : "   ", num(k), "  ", toolchain::shown(toolchain::textline(text, k)), "\n");
  }
  info(shown);
}

void DebugConsole::regs() {
  const toolchain::CoreState c = d_.session().cpu(core_);
  std::string text = joined("core ", num(core_), ": pc ", num(c.pc), ", ", num(c.icount), " instructions, ",
                            c.active ? "active" : "not active", "\n");
  for (int r = 1; r < isa::regCount; ++r) {
    text += joined("  ", toolchain::regname(r), " ", num(c.reg[static_cast<std::size_t>(r)]), r % 4 == 0 ? "\n" : "");
  }
  info(text);
}

void DebugConsole::mem(const Words& w) {
  const std::size_t dash = w.size() == 2 ? w[1].find('-', 1) : std::string::npos;
  const std::optional<long> from = dash != std::string::npos ? number(std::string_view(w[1]).substr(0, dash)) : std::nullopt;
  const std::optional<long> to = dash != std::string::npos ? number(std::string_view(w[1]).substr(dash + 1)) : std::nullopt;
  if (!from || !to || *from < 0 || *to >= isa::memSize || *from > *to || *to - *from >= 4096) {
    return error("mem takes FROM-TO, two addresses from 0 to 19999, at most 4096 words");
  }
  std::string text;
  for (long a = *from; a <= *to; a += 8) {
    text += joined("  ", num(a), ":");
    for (long k = a; k <= std::min(*to, a + 7); ++k) text += joined(" ", num(d_.session().word(static_cast<std::int32_t>(k))));
    text += "\n";
  }
  info(text);
}

void DebugConsole::corecmd(const Words& w) {
  const std::optional<long> n = w.size() == 2 ? number(w[1]) : std::nullopt;
  if (!n || *n < 0 || *n >= isa::coreCount) return error("core takes 0 or 1");
  core_ = static_cast<int>(*n);
  stopline(core_);
}

void DebugConsole::explaincmd() {
  const toolchain::Session& s = d_.session();
  const toolchain::CoreState c = s.cpu(core_);
  if (c.pc < 0 || c.pc >= isa::memSize) return error("the core stands outside memory");
  const std::int32_t word = s.word(c.pc);
  const std::string_view listed = d_.index().instruction(c.pc, word);
  std::string text = joined(num(c.pc), ": ",
                            listed.empty() ? toolchain::instructiontext(isa::decode(word)) : std::string(listed), ": ",
                            toolchain::explain(d_.program(), d_.index(), word, c.pc), "\n");
  const int latest = d_.latest();
  if (latest >= 0 && d_.last(latest)->number == s.steps()) {
    const toolchain::StepRecord& r = *d_.last(latest);
    text += joined("the last step, ", num(r.pc), ": ", toolchain::explainstep(d_.program(), d_.index(), r), "\n");
  }
  if (d_.program().kind == toolchain::Kind::source) {
    text += toolchain::explainline(d_.program(), d_.index(), d_.index().line(c.pc));
  }
  info(text);
}

void DebugConsole::help() { info(helptext); }

}  // namespace vorn
