#include "adapter.hpp"

#include "build/program.hpp"
#include "diagnose/checks.hpp"
#include "diagnose/diagnostics.hpp"
#include "run/outcomes.hpp"
#include "text/files.hpp"
#include "text/joined.hpp"

namespace dap {

namespace {

// A launch configuration's number, or the default when it has none; false when it is there
// but is no whole number in the range.
bool numberarg(const json& args, const char* key, long long least, long long most, long long& value) {
  if (!args.contains(key)) return true;
  if (!args[key].is_number_integer()) return false;
  value = args[key].get<long long>();
  return value >= least && value <= most;
}

}  // namespace

Adapter::Adapter(Sink sink) : sink_(std::move(sink)) {}

void Adapter::respond(const json& r, json body) {
  sink_(json{{"seq", seq_++}, {"type", "response"}, {"request_seq", r.value("seq", 0)}, {"success", true},
             {"command", r.value("command", "")}, {"body", std::move(body)}});
}

void Adapter::refuse(const json& r, const std::string& message) {
  sink_(json{{"seq", seq_++}, {"type", "response"}, {"request_seq", r.value("seq", 0)}, {"success", false},
             {"command", r.value("command", "")}, {"message", message},
             {"body", {{"error", {{"id", 1}, {"format", message}, {"showUser", true}}}}}});
}

void Adapter::event(const std::string& name, json body) {
  sink_(json{{"seq", seq_++}, {"type", "event"}, {"event", name}, {"body", std::move(body)}});
}

void Adapter::receive(const std::string& body) {
  const json message = json::parse(body, nullptr, false);
  if (!message.is_discarded()) handle(message);
}

void Adapter::handle(const json& message) {
  if (done_ || !message.is_object() || message.value("type", "") != "request" || !message.contains("command") ||
      !message["command"].is_string()) {
    return;
  }
  try {
    request(message);
  } catch (const json::exception& e) {
    refuse(message, toolchain::joined("the arguments of ", message["command"].get<std::string>(), " are of the wrong shape"));
  }
}

void Adapter::request(const json& r) {
  const std::string command = r["command"].get<std::string>();
  using Handler = void (Adapter::*)(const json&);
  struct Route {
    const char* command;
    Handler handler;
  };
  static constexpr Route routes[] = {
      {"initialize", &Adapter::initialize},
      {"launch", &Adapter::launch},
      {"configurationDone", &Adapter::configurationdone},
      {"setBreakpoints", &Adapter::setbreakpoints},
      {"setFunctionBreakpoints", &Adapter::setfunctionbreakpoints},
      {"setInstructionBreakpoints", &Adapter::setinstructionbreakpoints},
      {"threads", &Adapter::threads},
      {"stackTrace", &Adapter::stacktrace},
      {"scopes", &Adapter::scopes},
      {"variables", &Adapter::variables},
      {"evaluate", &Adapter::evaluate},
      {"readMemory", &Adapter::readmemory},
      {"source", &Adapter::source},
      {"continue", &Adapter::resume},
      {"reverseContinue", &Adapter::resume},
      {"pause", &Adapter::pause},
  };
  for (const Route& route : routes) {
    if (command == route.command) return (this->*route.handler)(r);
  }
  if (command == "next" || command == "stepIn" || command == "stepOut" || command == "stepBack") return step(r, command);
  if (command == "disconnect" || command == "terminate") {
    respond(r);
    if (command == "terminate" && !ended_) event("terminated");
    done_ = command == "disconnect";
    running_ = false;
    return;
  }
  refuse(r, toolchain::joined("vorn dap has no request ", command));
}

void Adapter::initialize(const json& r) {
  respond(r, json{{"supportsConfigurationDoneRequest", true},
                  {"supportsFunctionBreakpoints", true},
                  {"supportsInstructionBreakpoints", true},
                  {"supportsStepBack", true},
                  {"supportsReadMemoryRequest", true},
                  {"supportsEvaluateForHovers", true},
                  {"supportsSteppingGranularity", true},
                  {"supportsTerminateRequest", true}});
  event("initialized");
}

void Adapter::launch(const json& r) {
  const json args = r.value("arguments", json::object());
  std::string path = args.value("program", "");
  if (path.empty()) return refuse(r, "the launch configuration names no program");
  if (const std::string cwd = args.value("cwd", ""); !cwd.empty() && path[0] != '/') path = cwd + "/" + path;
  const std::optional<toolchain::Kind> kind = toolchain::kindof(path);
  if (!kind) return refuse(r, toolchain::joined(path, ": no known kind of file (a program is a .vn, .s or .obj)"));
  long long limit = toolchain::defaultLimit, seed = 0;
  if (!numberarg(args, "limit", 1, toolchain::largestLimit, limit)) return refuse(r, "limit is a number from 1 to 1073741824");
  if (!numberarg(args, "seed", 0, INT64_MAX, seed)) return refuse(r, "seed is a number from 0 up");
  const std::optional<toolchain::Schedule> schedule = toolchain::schedulenamed(args.value("schedule", "alternate"));
  if (!schedule) return refuse(r, "schedule is alternate or random");
  const toolchain::Result<std::string> text = toolchain::readwhole(path);
  if (!text) return refuse(r, toolchain::joined("cannot read ", path, ": ", text.error()));
  toolchain::Program p = toolchain::build(path, *kind, *text);
  // The checks and the stages before a run, as vorn run has them.
  std::string said;
  const std::vector<toolchain::Diagnostic> found = toolchain::check(p);
  for (const toolchain::Diagnostic& g : found) said += toolchain::render(g);
  if (p.failed != toolchain::Stage::none) said += toolchain::render(toolchain::builddiagnostic(p));
  if (!said.empty()) event("output", {{"category", "stderr"}, {"output", said}});
  if (p.failed != toolchain::Stage::none || toolchain::count(found).errors > 0) {
    return refuse(r, toolchain::joined(path, " does not build: see the debug console"));
  }
  options_.limit = static_cast<int>(limit);
  options_.schedule = *schedule;
  options_.seed = static_cast<std::uint64_t>(seed);
  stoponentry_ = args.value("stopOnEntry", false);
  d_ = std::make_unique<toolchain::Debugger>(std::move(p));
  if (const toolchain::Result<void> started = d_->start(options_); !started) {
    event("output", {{"category", "stderr"}, {"output", toolchain::render(toolchain::loaddiagnostic(d_->program(), started.error()))}});
    d_.reset();
    return refuse(r, toolchain::joined(path, " is refused by the machine: see the debug console"));
  }
  launched_ = true;
  applybreaks();
  respond(r);
  for (const Asked& a : asked_) event("breakpoint", {{"reason", "changed"}, {"breakpoint", breakpointjson(a.id)}});
  begin();
}

void Adapter::configurationdone(const json& r) {
  configured_ = true;
  respond(r);
  begin();
}

void Adapter::begin() {
  if (!launched_ || !configured_ || started_) return;
  started_ = true;
  event("thread", {{"reason", "started"}, {"threadId", 1}});
  if (stoponentry_) {
    toolchain::Stop s;
    s.reason = toolchain::StopReason::entry;
    s.core = 0;
    return stopped(s, "entry");
  }
  running_ = true;
}

void Adapter::flush() {
  if (!d_) return;
  const toolchain::Printed p = d_->session().printed();
  if (p.output.size() > printed_) {
    event("output", {{"category", "stdout"}, {"output", std::string(p.output.substr(printed_))}});
  }
  printed_ = p.output.size();  // after going back, the output is shorter: nothing to say
}

void Adapter::ending() {
  if (ended_) return;
  ended_ = true;
  running_ = false;
  const toolchain::Session& s = d_->session();
  std::string text;
  for (int n = 0; n < isa::coreCount; ++n) {
    if (s.core(n).end == toolchain::coreNone) continue;
    text += toolchain::joined("vorn: core ", std::to_string(n), " ", toolchain::told(s, n, toolchain::Surface::run), "\n");
  }
  if (s.fault() != nullptr) text += toolchain::render(toolchain::faultdiagnostic(d_->program(), s));
  event("output", {{"category", "console"}, {"output", text}});
  event("exited", {{"exitCode", static_cast<int>(toolchain::exitstatus(s.status(), toolchain::Ender::run))}});
  event("terminated");
}

}  // namespace dap
