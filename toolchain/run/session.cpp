#include "run/session.hpp"

#include <algorithm>

#include "simulator/loader.hpp"
#include "simulator/machine.hpp"
#include "simulator/run.hpp"
#include "text/memfile.hpp"

namespace toolchain {

// The schedule's own state: where vornsim's pass stands, the random generator, and where a
// replay stands in its list.
struct Turns {
  int phase = 0;  // alternate: 0 core 0's turn in the pass, 1 core 1's, 2 the pass is done
  SplitMix64 random{0};
  std::size_t turn = 0;    // replay: the turn of the list that gives the next choice
  std::uint64_t used = 0;  // ... and how many of its steps have run
  int chose = 0;           // ... the core of the last choice (core 0 ran every step before core 1 started)
};

// How much of each kept text belongs to the run as it stands.
struct Lengths {
  std::size_t output = 0, notes = 0, transcript = 0;
};

struct SessionState {
  vornsim::Machine machine;
  RunOptions options;
  Turns turns;
  bool ended = true;
  bool overlimit = false;
  std::array<bool, isa::coreCount> ran{};
  bool faulted = false;
  Fault fault;
  long steps = 0;
  std::array<std::int32_t, isa::coreCount> last{};      // each core's last instruction
  std::array<std::int32_t, isa::coreCount> previous{};  // the one before it
  Lengths lengths;
};

namespace {

// The next choice of a replay: the list's, then the other core than the last choice.
int replaychoice(const Replay& list, Turns& t) {
  if (t.turn < list.size()) {
    t.chose = list[t.turn].core;
    if (++t.used == list[t.turn].count) {
      ++t.turn;
      t.used = 0;
    }
  } else {
    t.chose = 1 - t.chose;
  }
  return t.chose;
}

// The core that runs next under the turns, or -1 when the run ends here (none active, or a
// pass that took a core above the limit under alternate, which sets overlimit).
int choose(const SessionState& s, Turns& t, bool& overlimit) {
  const vornsim::Machine& m = s.machine;
  const bool zero = m.core[0].active;
  const bool one = m.core[1].active;
  if (s.options.schedule == Schedule::random) {
    if (!zero && !one) return -1;
    if (zero && one) return static_cast<int>(t.random.next() & 1u);
    return zero ? 0 : 1;
  }
  if (s.options.schedule == Schedule::replay) {
    if (!zero && !one) return -1;
    if (zero && one) return replaychoice(s.options.replay, t);
    return zero ? 0 : 1;
  }
  // vornsim's pass: core 0 if active, then core 1 if active (tested after core 0's
  // instruction, which may have started it), then the limit; then the next pass, if any
  // core is active.
  for (;;) {
    switch (t.phase) {
      case 0:
        if (!zero && !one) return -1;
        t.phase = 1;
        if (zero) return 0;
        break;
      case 1:
        t.phase = 2;
        if (one) return 1;
        break;
      default:
        t.phase = 0;
        if (m.core[0].icount > s.options.limit || m.core[1].icount > s.options.limit) {
          overlimit = true;
          return -1;
        }
        break;
    }
  }
}

// A text the session keeps as the run prints it. It holds the bytes of the furthest step the
// run has reached, so that a snapshot restored before or after the current step finds its
// bytes; the run's length says how much of it belongs to the run as it stands. A run goes the
// same way from the same state, so bytes printed again after a restore are those it holds.
struct History {
  std::string text;
  std::size_t cap;

  void write(std::size_t& length, const char* data, std::size_t size) {
    const std::size_t kept = std::min(size, cap - std::min(cap, length));
    if (length <= text.size()) {
      std::size_t have = std::min(kept, text.size() - length);  // bytes it holds already
      if (text.compare(length, have, data, have) != 0) {
        text.resize(length);  // the run went another way: what it held from here is gone
        have = 0;
      }
      text.append(data + have, kept - have);
    }
    length += size;
  }
  std::string_view upto(std::size_t length) const {
    return std::string_view(text).substr(0, std::min(length, text.size()));
  }
};

}  // namespace

// The streams the machine prints to: each keeps its bytes in the session's texts and hands
// them on to the caller's stream.
struct Session::Streams {
  struct Cookie {
    Streams* streams;
    bool notes;
  };

  SessionState* state;
  std::FILE* userout;
  std::FILE* usernotes;
  History output, notes, transcript;
  Cookie outcookie{this, false}, notescookie{this, true};
  std::FILE* out = nullptr;
  std::FILE* note = nullptr;

  Streams(SessionState* s, std::FILE* uo, std::FILE* un, std::size_t keep)
      : state(s), userout(uo), usernotes(un), output{{}, keep}, notes{{}, keep}, transcript{{}, keep} {
    const cookie_io_functions_t io{nullptr, &Streams::write, nullptr, nullptr};
    out = fopencookie(&outcookie, "w", io);
    note = fopencookie(&notescookie, "w", io);
    std::setvbuf(out, nullptr, _IONBF, 0);  // unbuffered: the transcript keeps the order of both
    std::setvbuf(note, nullptr, _IONBF, 0);
  }
  ~Streams() {
    std::fclose(out);
    std::fclose(note);
  }
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;

  static ssize_t write(void* cookie, const char* data, std::size_t size) {
    const Cookie* c = static_cast<const Cookie*>(cookie);
    Streams& s = *c->streams;
    Lengths& l = s.state->lengths;
    (c->notes ? s.notes : s.output).write(c->notes ? l.notes : l.output, data, size);
    s.transcript.write(l.transcript, data, size);
    std::FILE* user = c->notes ? s.usernotes : s.userout;
    if (user != nullptr) std::fwrite(data, 1, size, user);
    return static_cast<ssize_t>(size);
  }
};

Snapshot::Snapshot() = default;
Snapshot::~Snapshot() = default;
Snapshot::Snapshot(const Snapshot& o) : state_(o.state_ ? std::make_unique<SessionState>(*o.state_) : nullptr) {}
Snapshot& Snapshot::operator=(const Snapshot& o) {
  if (this != &o) state_ = o.state_ ? std::make_unique<SessionState>(*o.state_) : nullptr;
  return *this;
}
long Snapshot::step() const { return state_ ? state_->steps : 0; }
std::size_t Snapshot::bytes() const { return state_ ? sizeof(SessionState) + state_->fault.text.capacity() : 0; }

Session::Session(std::FILE* out, std::FILE* notes, std::size_t keep)
    : state_(std::make_unique<SessionState>()),
      streams_(std::make_unique<Streams>(state_.get(), out, notes, keep)) {
  vornsim::resetmachine(state_->machine, streams_->out, streams_->note);
}

Session::~Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

Result<void> Session::load(std::string_view object) {
  MemOut messages;
  SessionState& s = *state_;
  s = SessionState{};  // what the last run printed is no longer the run's
  vornsim::resetmachine(s.machine, streams_->out, messages.file());
  bool refused = false;
  try {
    const MemIn in(object);
    vornsim::loadfile(s.machine, in.file());
  } catch (const vorn::Exit&) {
    refused = true;
  }
  s.machine.notes = streams_->note;
  if (!refused) return {};
  const std::string message = messages.text();
  std::fputs(message.c_str(), streams_->note);
  return Failure{message};
}

void Session::start(const RunOptions& options) {
  SessionState& s = *state_;
  s.options = options;
  s.turns = Turns{};
  s.turns.random = SplitMix64(options.seed);
  vornsim::startstate(s.machine);
  s.machine.core[0].active = true;
  s.machine.core[1].active = false;
  s.ended = false;
  s.overlimit = false;
  s.ran.fill(false);
  s.faulted = false;
  s.fault = Fault{};
  s.steps = 0;
  s.last.fill(-1);
  s.previous.fill(-1);
}

int Session::peek() const {
  if (state_->ended) return -1;
  Turns t = state_->turns;
  bool overlimit = false;
  return choose(*state_, t, overlimit);
}

void Session::execute(int n, StepRecord* record) {
  SessionState& s = *state_;
  vornsim::Core& c = s.machine.core[static_cast<std::size_t>(n)];
  const std::int32_t pc = c.pc;
  const auto k = static_cast<std::size_t>(n);
  s.ran[k] = true;
  s.previous[k] = s.last[k];
  s.last[k] = pc;
  ++s.steps;
  if (record != nullptr) {
    record->number = s.steps;
    record->core = n;
    record->pc = pc;
    record->before = c.reg;
  }
  try {
    if (record != nullptr) {
      vornsim::MemWrite w;
      record->wrote = vornsim::executewatched(s.machine, n, w);
      record->write = MemWrite{w.addr, w.old, w.value};
    } else {
      vornsim::execute(s.machine, n);
    }
  } catch (const vorn::Exit&) {
    Fault& f = s.fault;
    f.core = n;
    f.at = s.machine.error.at;
    f.text = s.machine.error.text != nullptr ? s.machine.error.text : "";
    f.fetch = pc < 0 || pc >= isa::memSize;
    f.word = f.fetch ? 0 : s.machine.mem[static_cast<std::size_t>(pc)];
    s.faulted = true;
    if (record != nullptr) {
      record->word = f.word;
      record->after = c.reg;
      record->wrote = false;
    }
    end();
    return;
  }
  if (record != nullptr) {
    record->word = c.ir;
    record->after = c.reg;
  }
  if (s.options.schedule != Schedule::alternate && c.icount > s.options.limit) {
    s.overlimit = true;
    end();
  } else if (!s.machine.core[0].active && !s.machine.core[1].active) {
    end();  // every core has stopped: the run is over now, not at the next call
  }
}

bool Session::step(StepRecord* record) {
  SessionState& s = *state_;
  if (s.ended) return false;
  const int n = choose(s, s.turns, s.overlimit);
  if (n < 0) {
    end();
    return false;
  }
  execute(n, record);
  return true;
}

void Session::finish() {
  while (step()) {
  }
}

void Session::end() {
  state_->ended = true;
  if (streams_->userout != nullptr) std::fflush(streams_->userout);
  if (streams_->usernotes != nullptr) std::fflush(streams_->usernotes);
}

bool Session::ended() const { return state_->ended; }
const Fault* Session::fault() const { return state_->faulted ? &state_->fault : nullptr; }
long Session::steps() const { return state_->steps; }
const RunOptions& Session::options() const { return state_->options; }
std::int32_t Session::previous(int n) const { return state_->previous[static_cast<std::size_t>(n)]; }

CoreReport Session::core(int n) const {
  const SessionState& s = *state_;
  const vornsim::Core& c = s.machine.core[static_cast<std::size_t>(n)];
  CoreReport r;
  r.count = c.icount;
  if (!s.ran[static_cast<std::size_t>(n)]) return r;
  if (s.faulted && s.fault.core == n) {
    r.end = CoreEnd::fault;
  } else if (c.active) {
    r.end = s.overlimit && c.icount > s.options.limit ? CoreEnd::limit : CoreEnd::running;
  } else {
    r.end = CoreEnd::stopped;
  }
  return r;
}

RunEnd Session::status() const {
  const SessionState& s = *state_;
  if (s.faulted) return runFault;
  // A pass may take a core above the limit with its last instruction a stop: when every
  // core has stopped, the run is complete.
  if (s.overlimit && (s.machine.core[0].active || s.machine.core[1].active)) return runLimit;
  return runStopped;
}

CoreState Session::cpu(int n) const {
  const vornsim::Core& c = state_->machine.core[static_cast<std::size_t>(n)];
  return CoreState{c.pc, c.ir, c.reg, c.icount, c.active};
}

std::int32_t Session::word(std::int32_t addr) const {
  return addr >= 0 && addr < isa::memSize ? state_->machine.mem[static_cast<std::size_t>(addr)] : 0;
}

std::span<const std::int32_t, isa::memSize> Session::memory() const { return state_->machine.mem; }

std::int32_t Session::heapptr() const { return state_->machine.heapptr; }

void Session::poke(std::int32_t addr, std::int32_t value) {
  if (addr >= 0 && addr < isa::memSize) state_->machine.mem[static_cast<std::size_t>(addr)] = value;
}

Printed Session::printed() const {
  const Lengths& l = state_->lengths;
  return Printed{streams_->output.upto(l.output), streams_->notes.upto(l.notes),
                 streams_->transcript.upto(l.transcript), l.output};
}

Snapshot Session::save() const {
  Snapshot s;
  s.state_ = std::make_unique<SessionState>(*state_);
  return s;
}

void Session::restore(const Snapshot& snapshot) {
  if (!snapshot.state_) return;
  *state_ = *snapshot.state_;
  state_->machine.out = streams_->out;  // a snapshot of another session printed to its own
  state_->machine.notes = streams_->note;
}

}  // namespace toolchain
