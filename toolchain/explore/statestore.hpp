// The states of an exploration of schedules: the machine a search runs on (the live machine,
// whose changes a step notes so that they can be taken back) and the store of every state
// reached. A state is what decides the run's future and its outcome: memory, each core's
// registers, pc and activity, the heap pointer and the output so far; the instruction counts
// and the word last executed are not part of it. The store keeps each state as five numbers,
// the numbers of its parts in tables of distinct parts (cores, memories, outputs), so that
// twenty thousand words of memory are held once for every state that shares them; a memory
// is held as the words in which it differs from the loaded program. Every table finds its
// entries by hash and compares in full on a match. Private to the explorer: it works on
// vornsim's machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "isa.hpp"
#include "result.hpp"
#include "simulator/machine.hpp"
#include "text/memfile.hpp"

namespace toolchain {

// A core as a state holds it: pc, activity, whether it has run an instruction yet (a core
// started but not yet run ends a run as "none"), then the registers.
using CoreWords = std::array<std::int32_t, isa::regCount + 3>;
CoreWords corewords(const vornsim::Core& c, bool ran);
void setcore(vornsim::Core& c, const CoreWords& w);
inline bool activein(const CoreWords& w) { return w[1] != 0; }
inline bool ranin(const CoreWords& w) { return w[2] != 0; }

// What one step changed, for undo.
struct Undo {
  std::array<vornsim::Core, isa::coreCount> cores;
  std::array<bool, isa::coreCount> ran;
  std::int32_t addr;  // the word written, -1 for none
  std::int32_t old;
  std::int32_t heapptr;
  std::size_t outlength;
};

// The machine a search runs on, with the hash of its memory kept as words change: the sum,
// over the words that differ from the loaded program, of a random number for each address
// and value (so that one write changes it by two terms).
class Live {
 public:
  Live();
  Live(const Live&) = delete;
  Live& operator=(const Live&) = delete;

  // Loads the object file, sets the words, and starts the program as a session does: core 0
  // at 100, core 1 idle. The failure is vornsim's refusal.
  Result<void> load(std::string_view object, std::span<const std::pair<std::int32_t, std::int32_t>> words);

  const vornsim::Machine& machine() const { return m_; }
  bool ran(int n) const { return ran_[static_cast<std::size_t>(n)]; }
  // Runs one step of core n (prints: whether it may print, as its footprint says). False when
  // it ended the run with a run-time error, which the machine's error holds.
  bool step(int n, bool prints);
  // Takes back every step since the mark.
  std::size_t mark() const { return undo_.size(); }
  void undo(std::size_t mark);
  // What the last step changed.
  const Undo& last() const { return undo_.back(); }
  // Whether every word written since the mark holds again what it held there.
  bool memorysince(std::size_t mark);

  std::uint64_t memhash() const { return memhash_; }
  // The words that differ from the loaded program now.
  std::size_t differing() const { return differing_; }
  std::int32_t initial(std::int32_t addr) const { return initial_[static_cast<std::size_t>(addr)]; }
  // The differing words, by address.
  std::vector<std::pair<std::int32_t, std::int32_t>> overlay() const;
  const std::string& output() const { return output_; }

  // Puts the machine into a stored state: its cores, memory (as its differing words, with
  // their hash), heap pointer and output. The undo record is dropped.
  void enter(const CoreWords& zero, const CoreWords& one, std::span<const std::pair<std::int32_t, std::int32_t>> overlay,
             std::uint64_t memhash, std::int32_t heapptr, const std::string& output);

  // A word's term in the memory hash.
  static std::uint64_t term(std::int32_t addr, std::int32_t value);

 private:
  void wrote(std::int32_t addr, std::int32_t old, std::int32_t value);

  vornsim::Machine m_;
  std::array<std::int32_t, isa::memSize> initial_{};
  std::uint64_t memhash_ = 0;
  std::size_t differing_ = 0;
  std::vector<std::int32_t> touched_;  // every word written since the last enter (a superset of the differing)
  std::vector<std::uint8_t> istouched_;
  std::vector<std::uint32_t> seen_;  // memorysince: the stamp of each word already compared
  std::uint32_t stamp_ = 0;
  std::array<bool, isa::coreCount> ran_{};
  std::string output_;
  MemOut printed_;  // what the step being run prints
  std::vector<Undo> undo_;
};

// A state as five numbers: its cores', its memory's and its output's in their tables, and the
// heap pointer.
struct StateKey {
  std::array<std::uint32_t, isa::coreCount> core{};
  std::uint32_t memory = 0;
  std::uint32_t output = 0;
  std::int32_t heapptr = 0;
  bool operator==(const StateKey&) const = default;
};

// Indices into a table of entries, found by hash: open addressing, grown at half full.
class IndexTable {
 public:
  // The index whose hash matches and which `same` accepts, or none (UINT32_MAX).
  template <typename Same>
  std::uint32_t find(std::uint64_t hash, const std::vector<std::uint64_t>& hashes, Same same) const {
    if (slots_.empty()) return none;
    for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      const std::uint32_t i = slots_[at];
      if (i == none) return none;
      if (hashes[i] == hash && same(i)) return i;
    }
  }
  // Adds index i, whose hash is hashes[i].
  void add(std::uint32_t i, const std::vector<std::uint64_t>& hashes);
  std::size_t bytes() const { return slots_.capacity() * sizeof(std::uint32_t); }

  static constexpr std::uint32_t none = UINT32_MAX;

 private:
  void place(std::uint32_t i, std::uint64_t hash);
  std::vector<std::uint32_t> slots_;
  std::size_t used_ = 0;
};

class StateStore {
 public:
  // The state the live machine stands in after core n's step from the state `from` (the
  // step's undo record tells what changed), and whether it is new.
  std::pair<std::uint32_t, bool> after(std::uint32_t from, int n, const Live& live);
  // The state the live machine stands in, found or added.
  std::pair<std::uint32_t, bool> here(const Live& live);
  // Puts the live machine into a stored state.
  void enter(std::uint32_t state, Live& live) const;

  const StateKey& key(std::uint32_t state) const { return states_[state]; }
  const CoreWords& core(std::uint32_t state, int n) const { return cores_[key(state).core[static_cast<std::size_t>(n)]]; }
  const std::string& output(std::uint32_t state) const { return outputs_[key(state).output]; }
  std::size_t size() const { return states_.size(); }
  // The bytes the store holds.
  std::size_t bytes() const;

 private:
  std::uint32_t corenumber(const CoreWords& w);
  std::uint32_t memorynumber(const Live& live);
  std::uint32_t outputnumber(const std::string& text);
  std::pair<std::uint32_t, bool> state(const StateKey& k);

  std::vector<CoreWords> cores_;
  std::vector<std::uint64_t> corehashes_;
  IndexTable coretable_;

  // Memory m is the words overlays_[offsets_[m] .. offsets_[m + 1]).
  std::vector<std::pair<std::int32_t, std::int32_t>> overlays_;
  std::vector<std::size_t> offsets_{0};
  std::vector<std::uint64_t> memhashes_;
  IndexTable memtable_;

  std::vector<std::string> outputs_;
  std::vector<std::uint64_t> outhashes_;
  IndexTable outtable_;

  std::vector<StateKey> states_;
  std::vector<std::uint64_t> statehashes_;
  IndexTable statetable_;
};

}  // namespace toolchain
