// The reduction of an exploration of schedules: where the order of the two cores cannot
// matter, the explorer lets the core that ran last go on without offering the switch.
//
// A step's footprint is read from its decoded instruction before it runs: the word it
// fetches (a core may store into the other's code), the data word it reads or writes, the
// string trap 3 prints, trap 14's heap pointer, trap 15 (which reads word 20 and sets core
// 1's pc and activity), printing, and whether it ends the run with a run-time error. Two
// steps of different cores commute unless one writes a word the other reads or writes, both
// print, both take heap, one starts core 1 or one ends the run.
//
// The core that ran last, l, goes on alone when its next step commutes with every step the
// other core, o, takes when it runs alone from here (its solo run, to its stop or until it
// comes round its loop: while l waits, o runs exactly so). Then any schedule that runs o
// first and l's step later can run l's step first instead, reaching the same state with no
// more preemptions; and a schedule in which l never runs again while active is no outcome
// (o's run does not end with an error, or l would not go on alone). The explorer adds the
// cycle proviso: a step taken alone that comes back to a state already found lets the other
// core run there too, so that no loop of such steps shuts the other core out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "explore/statestore.hpp"

namespace toolchain {

struct Footprint {
  std::int32_t fetch = 0;     // the address of the instruction
  std::int32_t read = -1;     // a data word read (ld ldd ldx pop, word 20 for trap 15), -1 for none
  std::int32_t write = -1;    // a data word written (st std stx push), -1 for none
  std::int32_t string = -1;   // trap 3: the first word of the string, -1 for none
  std::int32_t stringend = -1;  // ... and its zero word, both read
  bool prints = false;        // traps 1 to 3
  bool heap = false;          // trap 14
  bool startcore = false;     // trap 15
  bool fault = false;         // the step ends the run with a run-time error
};

// What the next step of a core with this pc and these registers touches, as executing it on
// this memory would.
Footprint footprint(std::span<const std::int32_t, isa::memSize> mem, std::int32_t pc,
                    const std::array<std::int32_t, isa::regCount>& reg);
// The same for core n of a machine.
Footprint footprint(const vornsim::Machine& m, int n);

// What a core's solo run from a state touches: every word it reads and writes and the traps
// that matter to the other core, until it stops, ends the run with an error, or comes back
// to where it was.
struct SoloRun {
  std::vector<std::int32_t> reads, writes;  // by address, each once
  bool prints = false, heap = false, startcore = false, fault = false;
  bool unknown = false;  // it ran longer than the budget without coming round
  // Whether a step of the other core commutes with every step of the run.
  bool commutes(const Footprint& f) const;
  std::size_t bytes() const { return (reads.capacity() + writes.capacity()) * sizeof(std::int32_t) + sizeof(*this); }
};

// The solo runs found so far: one depends only on the core, the memory and the heap pointer,
// so states that share those share it.
class SoloRuns {
 public:
  SoloRuns();
  // Core n's solo run from the state the live machine stands in, whose core n and memory
  // have these numbers in the store; the live machine is left as it was.
  const SoloRun& of(Live& live, int n, std::uint32_t core, std::uint32_t memory);
  std::size_t bytes() const { return bytes_ + table_.bytes() + hashes_.capacity() * 8; }
  std::uint64_t runs() const { return runs_.size(); }

  static constexpr long budget = 1 << 14;  // steps before a solo run counts as unknown

 private:
  SoloRun run(Live& live, int n);
  void note(SoloRun& r, const Footprint& f);

  struct Key {
    std::uint32_t core, memory;
    std::int32_t heapptr;
    int n;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys_;
  std::vector<SoloRun> runs_;
  std::vector<std::uint64_t> hashes_;
  IndexTable table_;
  std::size_t bytes_ = 0;
  std::vector<std::uint32_t> readstamp_, writestamp_;  // the run's stamp on each word it reads, writes
  std::uint32_t stamp_ = 0;
};

}  // namespace toolchain
