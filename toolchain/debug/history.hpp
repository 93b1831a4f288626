// The run as the debugger engine remembers it, so that it can go back to any step: a snapshot
// of the session every `interval` steps (each sharing the memory pages the one before it
// holds), the core of every step, and every memory word written (the step, core and
// instruction that wrote it, the value before and after), chained by address so that a
// word's history is a walk. Going back to step N restores the snapshot at or before it and
// runs on to N: a run goes the same way from the same state, the schedule's generator
// included, so the steps run again are the steps that ran. What it keeps is counted, and it
// stops remembering (but the run goes on) when that passes its budget.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "isa.hpp"
#include "run/session.hpp"

namespace toolchain {

// One memory word an instruction wrote, and who wrote it.
struct WordWrite {
  long step = 0;  // the step (from 1) that wrote it
  int core = 0;
  std::int32_t pc = 0;  // the instruction's address
  std::int32_t addr = 0;
  std::int32_t old = 0;
  std::int32_t value = 0;
};

class History {
 public:
  // interval: steps between two snapshots; budget: the most bytes it keeps.
  explicit History(long interval = defaultInterval, std::size_t budget = defaultBudget);

  // Forgets everything and starts with the session as it stands (a run just started).
  void begin(const Session& s);
  // Notes a step the session has just made; a step it noted before (the run goes forward again
  // after going back) changes nothing. True when it took a snapshot after the step.
  bool note(const Session& s, const StepRecord& r);

  // The number of the latest snapshot at or before a step (0 before any), and the snapshot.
  std::size_t nearest(long step) const;
  const Snapshot& snapshot(std::size_t k) const { return snapshots_[k]; }
  std::size_t snapshots() const { return snapshots_.size(); }
  // The core that made a step (from 1), or -1 for a step it does not know.
  int coreof(long step) const;
  // The furthest step it remembers: the steps up to it have their core and their writes.
  long furthest() const { return furthest_; }
  bool full() const { return full_; }

  // The write of a word at or before a step that came last, or nothing (never written, or
  // written before what it remembers).
  std::optional<WordWrite> lastwrite(std::int32_t addr, long step) const;
  // The writes of a word up to a step, the latest first, at most `most` of them.
  std::vector<WordWrite> writes(std::int32_t addr, long step, std::size_t most) const;
  // Every write of the steps from..to (both included), in the order of the steps.
  std::vector<WordWrite> between(long from, long to) const;

  // The bytes it keeps: snapshots, the cores of the steps and the writes.
  std::size_t bytes() const;
  long interval() const { return interval_; }

  static constexpr long defaultInterval = 4096;
  static constexpr std::size_t defaultBudget = std::size_t{128} << 20;

 private:
  // A write as it is kept: 20 bytes, the core in the step's top bit, addresses and pcs in
  // 16 bits (memory has 20000 words), chained to the write of the same word before it.
  struct Entry {
    std::uint32_t stepcore;
    std::uint16_t addr;
    std::uint16_t pc;
    std::int32_t old;
    std::int32_t value;
    std::uint32_t previous;  // the index of the word's write before, or none
  };
  static constexpr std::uint32_t none = 0xFFFFFFFFu;
  static WordWrite unpack(const Entry& e);

  long interval_;
  std::size_t budget_;
  std::vector<Snapshot> snapshots_;  // at steps 0, interval, 2 * interval, ...
  std::size_t snapshotbytes_ = 0;
  std::vector<std::uint64_t> cores_;  // a bit per step: set when core 1 made it
  std::vector<Entry> entries_;
  std::array<std::uint32_t, isa::memSize> latest_{};  // each word's last write, or none
  long furthest_ = 0;
  bool full_ = false;
};

}  // namespace toolchain
