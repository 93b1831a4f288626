// The run forward and back: continue in slices (so that a pause can come in between), the
// steps in, over and out of a statement or by one instruction, a step back and a reverse
// continue; each stop told to the client with its reason and the core it stands on.
#include "adapter.hpp"

namespace dap {

namespace {

using toolchain::StopReason;

// The reason a stop is told with, from the engine's.
std::string reasonof(StopReason r, const std::string& stepped) {
  switch (r) {
    case StopReason::entry: return "entry";
    case StopReason::breakpoint: return "breakpoint";
    case StopReason::pause: return "pause";
    case StopReason::watch: return "data breakpoint";
    default: return stepped;
  }
}

}  // namespace

int Adapter::coreof(const json& args) const {
  const int thread = args.value("threadId", core_ + 1);
  return thread == 2 ? 1 : 0;
}

void Adapter::stopped(const toolchain::Stop& s, const std::string& reason) {
  flush();
  if (d_->state() == toolchain::RunState::ended) return ending();
  running_ = false;
  if (s.core >= 0) core_ = s.core;
  json body{{"reason", reason}, {"threadId", core_ + 1}, {"allThreadsStopped", true}};
  if (s.reason == StopReason::breakpoint || s.reason == StopReason::entry) {
    for (const Asked& a : asked_) {
      if (a.engine != 0 && a.engine == s.breakpoint) body["hitBreakpointIds"] = {a.id};
    }
  }
  if (!secondcore_ && (d_->session().cpu(1).active || d_->session().core(1).count > 0)) {
    secondcore_ = true;
    event("thread", {{"reason", "started"}, {"threadId", 2}});
  }
  event("stopped", body);
}

void Adapter::slice() {
  if (!running_ || !d_) return;
  const toolchain::Stop s = d_->run(sliceBudget);
  flush();
  if (s.reason == StopReason::budget) return;  // the next slice goes on
  stopped(s, reasonof(s.reason, "step"));
}

void Adapter::resume(const json& r) {
  if (!d_ || !started_) return refuse(r, "the program is not running");
  const bool back = r["command"] == "reverseContinue";
  respond(r, {{"allThreadsContinued", true}});
  if (!back) {
    running_ = true;
    return;
  }
  const toolchain::Stop s = d_->reversecontinue();
  stopped(s, s.reason == StopReason::start ? "entry" : reasonof(s.reason, "breakpoint"));
}

void Adapter::step(const json& r, const std::string& how) {
  if (!d_ || !started_) return refuse(r, "the program is not running");
  const json args = r.value("arguments", json::object());
  const int core = coreof(args);
  const bool instruction = args.value("granularity", "") == "instruction";
  respond(r);
  toolchain::Stop s;
  if (how == "next") s = instruction ? d_->stepinstruction(core) : d_->stepover(core);
  if (how == "stepIn") s = instruction ? d_->stepinstruction(core) : d_->stepinto(core);
  if (how == "stepOut") s = d_->stepout(core);
  if (how == "stepBack") s = instruction ? d_->stepback(core) : d_->reversestep(core);
  if (s.core < 0) s.core = core;
  stopped(s, reasonof(s.reason, s.reason == StopReason::start ? "entry" : "step"));
}

void Adapter::pause(const json& r) {
  respond(r);
  if (!running_) return;
  toolchain::Stop s;
  s.reason = StopReason::pause;
  s.core = d_->latest() >= 0 ? d_->latest() : 0;
  stopped(s, "pause");
}

}  // namespace dap
