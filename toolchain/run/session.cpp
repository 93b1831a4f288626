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
  int last = -1;  // the program's last byte, -1 before its first
};

// Everything of a run's state but the machine.
struct Progress {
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

struct SessionState {
  vornsim::Machine machine;
  Progress p;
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
  if (s.p.options.schedule == Schedule::random) {
    if (!zero && !one) return -1;
    if (zero && one) return static_cast<int>(t.random.next() & 1u);
    return zero ? 0 : 1;
  }
  if (s.p.options.schedule == Schedule::replay) {
    if (!zero && !one) return -1;
    if (zero && one) return replaychoice(s.p.options.replay, t);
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
        if (m.core[0].icount > s.p.options.limit || m.core[1].icount > s.p.options.limit) {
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
    Lengths& l = s.state->p.lengths;
    (c->notes ? s.notes : s.output).write(c->notes ? l.notes : l.output, data, size);
    if (!c->notes && size > 0) l.last = static_cast<unsigned char>(data[size - 1]);
    s.transcript.write(l.transcript, data, size);
    std::FILE* user = c->notes ? s.usernotes : s.userout;
    if (user != nullptr) std::fwrite(data, 1, size, user);
    return static_cast<ssize_t>(size);
  }
};

namespace {

constexpr std::size_t pageWords = 256;
constexpr std::size_t pageCount = (isa::memSize + pageWords - 1) / pageWords;
using Page = std::array<std::int32_t, pageWords>;

// The words of memory page k holds (the last page holds fewer).
std::size_t wordsin(std::size_t k) { return std::min(pageWords, isa::memSize - k * pageWords); }

}  // namespace

struct SavedState {
  std::array<vornsim::Core, isa::coreCount> cores;
  std::int32_t heapptr = 0;
  vornsim::RunError error;
  Progress p;
  std::array<std::shared_ptr<const Page>, pageCount> pages;
  std::size_t own = 0;  // bytes of its own pages and of itself
};

long Snapshot::step() const { return state_ ? state_->p.steps : 0; }
std::size_t Snapshot::bytes() const { return state_ ? state_->own : 0; }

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
  s.p.options = options;
  s.p.turns = Turns{};
  s.p.turns.random = SplitMix64(options.seed);
  vornsim::startstate(s.machine);
  s.machine.core[0].active = true;
  s.machine.core[1].active = false;
  s.p.ended = false;
  s.p.overlimit = false;
  s.p.ran.fill(false);
  s.p.faulted = false;
  s.p.fault = Fault{};
  s.p.steps = 0;
  s.p.last.fill(-1);
  s.p.previous.fill(-1);
}

int Session::peek() const {
  if (state_->p.ended) return -1;
  Turns t = state_->p.turns;
  bool overlimit = false;
  return choose(*state_, t, overlimit);
}

void Session::execute(int n, StepRecord* record) {
  SessionState& s = *state_;
  vornsim::Core& c = s.machine.core[static_cast<std::size_t>(n)];
  const std::int32_t pc = c.pc;
  const auto k = static_cast<std::size_t>(n);
  s.p.ran[k] = true;
  s.p.previous[k] = s.p.last[k];
  s.p.last[k] = pc;
  ++s.p.steps;
  if (record != nullptr) {
    record->number = s.p.steps;
    record->core = n;
    record->pc = pc;
    if (record->registers) record->before = c.reg;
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
    Fault& f = s.p.fault;
    f.core = n;
    f.at = s.machine.error.at;
    f.text = s.machine.error.text != nullptr ? s.machine.error.text : "";
    f.fetch = pc < 0 || pc >= isa::memSize;
    f.word = f.fetch ? 0 : s.machine.mem[static_cast<std::size_t>(pc)];
    s.p.faulted = true;
    if (record != nullptr) {
      record->word = f.word;
      if (record->registers) record->after = c.reg;
      record->wrote = false;
    }
    end();
    return;
  }
  if (record != nullptr) {
    record->word = c.ir;
    if (record->registers) record->after = c.reg;
  }
  if (s.p.options.schedule != Schedule::alternate && c.icount > s.p.options.limit) {
    s.p.overlimit = true;
    end();
  } else if (!s.machine.core[0].active && !s.machine.core[1].active) {
    end();  // every core has stopped: the run is over now, not at the next call
  }
}

bool Session::step(StepRecord* record) {
  SessionState& s = *state_;
  if (s.p.ended) return false;
  const int n = choose(s, s.p.turns, s.p.overlimit);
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

void Session::fail(const Fault& f) {
  SessionState& s = *state_;
  s.p.fault = f;
  s.p.faulted = true;
  end();
}

void Session::end() {
  state_->p.ended = true;
  if (streams_->userout != nullptr) std::fflush(streams_->userout);
  if (streams_->usernotes != nullptr) std::fflush(streams_->usernotes);
}

bool Session::ended() const { return state_->p.ended; }
const Fault* Session::fault() const { return state_->p.faulted ? &state_->p.fault : nullptr; }
long Session::steps() const { return state_->p.steps; }
const RunOptions& Session::options() const { return state_->p.options; }
std::int32_t Session::previous(int n) const { return state_->p.previous[static_cast<std::size_t>(n)]; }

CoreReport Session::core(int n) const {
  const SessionState& s = *state_;
  const vornsim::Core& c = s.machine.core[static_cast<std::size_t>(n)];
  CoreReport r;
  r.count = c.icount;
  if (!s.p.ran[static_cast<std::size_t>(n)]) return r;
  if (s.p.faulted && s.p.fault.core == n) {
    r.end = coreFault;
  } else if (c.active) {
    r.end = s.p.overlimit && c.icount > s.p.options.limit ? coreLimit : coreRunning;
  } else {
    r.end = coreStopped;
  }
  return r;
}

RunOutcome Session::status() const {
  const SessionState& s = *state_;
  if (s.p.faulted) return runFault;
  // A pass may take a core above the limit with its last instruction a stop: when every
  // core has stopped, the run is complete.
  if (s.p.overlimit && (s.machine.core[0].active || s.machine.core[1].active)) return runLimit;
  return runStopped;
}

const std::array<std::int32_t, isa::regCount>& Session::registers(int n) const {
  return state_->machine.core[static_cast<std::size_t>(n)].reg;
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
  const Lengths& l = state_->p.lengths;
  return Printed{streams_->output.upto(l.output), streams_->notes.upto(l.notes),
                 streams_->transcript.upto(l.transcript), l.output, l.last};
}

Snapshot Session::save(const Snapshot* base) const {
  const vornsim::Machine& m = state_->machine;
  auto saved = std::make_shared<SavedState>();
  saved->cores = m.core;
  saved->heapptr = m.heapptr;
  saved->error = m.error;
  saved->p = state_->p;
  saved->own = sizeof(SavedState) + saved->p.fault.text.capacity() + saved->p.options.replay.capacity() * sizeof(Turn);
  const SavedState* from = base != nullptr ? base->state_.get() : nullptr;
  for (std::size_t k = 0; k < pageCount; ++k) {
    const std::int32_t* words = m.mem.data() + k * pageWords;
    const std::size_t n = wordsin(k);
    if (from != nullptr && from->pages[k] && std::equal(words, words + n, from->pages[k]->begin())) {
      saved->pages[k] = from->pages[k];
      continue;
    }
    auto page = std::make_shared<Page>();
    std::copy(words, words + n, page->begin());
    saved->pages[k] = std::move(page);
    saved->own += sizeof(Page);
  }
  Snapshot s;
  s.state_ = std::move(saved);
  return s;
}

void Session::restore(const Snapshot& snapshot) {
  const SavedState* saved = snapshot.state_.get();
  if (saved == nullptr) return;
  vornsim::Machine& m = state_->machine;
  for (std::size_t k = 0; k < pageCount; ++k) {
    std::copy_n(saved->pages[k]->begin(), wordsin(k), m.mem.begin() + static_cast<std::ptrdiff_t>(k * pageWords));
  }
  m.core = saved->cores;
  m.heapptr = saved->heapptr;
  m.error = saved->error;
  state_->p = saved->p;
}

}  // namespace toolchain
