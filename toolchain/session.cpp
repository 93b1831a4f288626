/*
 * Runs a loaded program one instruction at a time on the simulator's global machine, so two
 * sessions in one process would share its state. The order is load, start, then step until it
 * returns false, or finish. Each step asks nextcore whose turn it is and has execute run that
 * core's instruction, filling a record if one is given. A fault, the limit or the lack of an
 * active core ends the run, after which core and status tell how it went.
 */
#include "session.hpp"

#include "memfile.hpp"

#include "simulator/loader.hpp"
#include "simulator/run.hpp"

namespace toolchain {

using vornsim::sim;

Session::Session(std::FILE* out, std::FILE* notes)
    : out_(out != nullptr ? out : nullsink()), notes_(notes != nullptr ? notes : nullsink()) {}

std::optional<std::string> Session::load(std::string_view object) {
  MemOut messages;
  vornsim::resetmachine(out_, messages.file());
  std::optional<std::string> refused;
  try {
    const MemIn in(object);
    vornsim::loadfile(in.file());
  } catch (const vorn::Exit&) {
    // The loader reports a refusal by throwing, so its words are collected in a stream of their
    // own and become the return value.
    refused = messages.text();
  }
  // The messages stream closes when this function returns, so the machine's notes must point
  // elsewhere by then.
  sim.notes = notes_;
  if (refused) std::fputs(refused->c_str(), notes_);
  // Until start is called, step returns false.
  ended_ = true;
  return refused;
}

void Session::start(const RunOptions& options) {
  options_ = options;
  random_ = SplitMix64(options.seed);
  vornsim::startstate();
  sim.core[0].active = true;
  sim.core[1].active = false;
  phase_ = 0;
  ended_ = false;
  overlimit_ = false;
  ran_[0] = ran_[1] = false;
  fault_.reset();
  steps_ = 0;
  // -1 stands for no instruction yet, as 0 is a valid address.
  last_.fill(-1);
  previous_.fill(-1);
}

int Session::nextcore() {
  const bool zero = sim.core[0].active;
  const bool one = sim.core[1].active;
  if (options_.schedule == Schedule::random) {
    if (!zero && !one) return -1;
    // A number is drawn only while both cores are active, so turns with a single active core leave
    // the random sequence where it was. Replaying a seed depends on this.
    if (zero && one) return static_cast<int>(random_.next() & 1u);
    return zero ? 0 : 1;
  }
  // vornsim's pass: core 0 if active, then core 1 if active (tested after core 0's
  // instruction, which may have started it), then the limit; then the next pass, if any
  // core is active.
  for (;;) {
    // phase_ remembers the place within a pass between calls, since each call returns after
    // choosing one core. The limit is looked at only after both cores had their turn, so core 1
    // still runs in the pass where core 0 goes over.
    switch (phase_) {
      case 0:
        if (!zero && !one) return -1;
        phase_ = 1;
        if (zero) return 0;
        break;
      case 1:
        phase_ = 2;
        if (one) return 1;
        break;
      default:
        phase_ = 0;
        if (sim.core[0].icount > options_.limit || sim.core[1].icount > options_.limit) {
          overlimit_ = true;
          return -1;
        }
        break;
    }
  }
}

void Session::execute(int n, StepRecord* record) {
  vornsim::Core& c = sim.core[static_cast<std::size_t>(n)];
  // Taken before the instruction runs, which may change pc; the fault below also needs the address
  // it started from.
  const std::int32_t pc = c.pc;
  ran_[n] = true;
  previous_[static_cast<std::size_t>(n)] = last_[static_cast<std::size_t>(n)];
  last_[static_cast<std::size_t>(n)] = pc;
  ++steps_;
  if (record != nullptr) {
    record->number = steps_;
    record->core = n;
    record->pc = pc;
    record->before = c.reg;
  }
  try {
    if (record != nullptr) {
      record->wrote = vornsim::executewatched(n, record->write);
    } else {
      vornsim::execute(n);
    }
  } catch (const vorn::Exit&) {
    Fault f;
    f.core = n;
    f.at = sim.error.at;
    f.text = sim.error.text != nullptr ? sim.error.text : "";
    // With pc outside memory there is no word to read, so word stays 0 and sim.mem is not indexed.
    f.fetch = pc < 0 || pc >= isa::memSize;
    f.word = f.fetch ? 0 : sim.mem[static_cast<std::size_t>(pc)];
    fault_ = f;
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
  // The random schedule has no passes, so the limit is tested after each instruction: with a limit
  // of 100, the run ends once this core's icount is 101.
  if (options_.schedule == Schedule::random && c.icount > options_.limit) {
    overlimit_ = true;
    end();
  }
}

bool Session::step(StepRecord* record) {
  if (ended_) return false;
  const int n = nextcore();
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
  ended_ = true;
  std::fflush(out_);
  std::fflush(notes_);
}

CoreReport Session::core(int n) const {
  const vornsim::Core& c = sim.core[static_cast<std::size_t>(n)];
  CoreReport r;
  r.count = c.icount;
  // A core that never had a turn keeps the report's default end.
  if (!ran_[n]) return r;
  if (fault_ && fault_->core == n) {
    r.end = CoreEnd::fault;
  } else if (c.active) {
    // Only the core above the limit is reported as stopped by it: with a limit of 100 and counts
    // of 101 and 40, both active, the first gets limit and the second running.
    r.end = overlimit_ && c.icount > options_.limit ? CoreEnd::limit : CoreEnd::running;
  } else {
    r.end = CoreEnd::stopped;
  }
  return r;
}

RunEnd Session::status() const {
  if (fault_) return runFault;
  // A pass may take a core above the limit with its last instruction a stop: when every
  // core has stopped, the run is complete.
  if (overlimit_ && (sim.core[0].active || sim.core[1].active)) return runLimit;
  return runStopped;
}

}  // namespace toolchain
