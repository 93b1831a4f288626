#include "explore/statestore.hpp"

#include <algorithm>
#include <functional>

#include "simulator/loader.hpp"
#include "simulator/run.hpp"

namespace toolchain {

namespace {

// SplitMix64's finalizer: spreads the bits of a number over all of its hash.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t word64(std::int32_t w) { return static_cast<std::uint32_t>(w); }

std::uint64_t corehash(const CoreWords& w) {
  std::uint64_t h = 0x6A09E667F3BCC908ull;
  for (const std::int32_t x : w) h = mix(h ^ word64(x)) + 0x9E3779B97F4A7C15ull;
  return h;
}

std::uint64_t statehash(const StateKey& k) {
  std::uint64_t h = mix(k.core[0] * 0x9E3779B97F4A7C15ull + k.core[1]);
  h = mix(h ^ (std::uint64_t{k.memory} << 32 | k.output));
  return mix(h ^ word64(k.heapptr));
}

}  // namespace

CoreWords corewords(const vornsim::Core& c, bool ran) {
  CoreWords w;
  w[0] = c.pc;
  w[1] = c.active ? 1 : 0;
  w[2] = ran ? 1 : 0;
  std::copy(c.reg.begin(), c.reg.end(), w.begin() + 3);
  return w;
}

void setcore(vornsim::Core& c, const CoreWords& w) {
  c.pc = w[0];
  c.active = w[1] != 0;
  std::copy(w.begin() + 3, w.end(), c.reg.begin());
}

// ---------------------------------------------------------------- the live machine

Live::Live() : istouched_(isa::memSize, 0), seen_(isa::memSize, 0) {}

std::uint64_t Live::term(std::int32_t addr, std::int32_t value) {
  return mix((word64(addr) << 32 | word64(value)) ^ 0xD1B54A32D192ED03ull);
}

Result<void> Live::load(std::string_view object, std::span<const std::pair<std::int32_t, std::int32_t>> words) {
  MemOut messages;
  vornsim::resetmachine(m_, printed_.file(), messages.file());
  try {
    const MemIn in(object);
    vornsim::loadfile(m_, in.file());
  } catch (const vorn::Exit&) {
    return Failure{messages.text()};
  }
  m_.notes = nullsink();  // the stop lines are no part of a state
  for (const auto& [a, v] : words) {
    if (a >= 0 && a < isa::memSize) m_.mem[static_cast<std::size_t>(a)] = v;
  }
  vornsim::startstate(m_);
  m_.core[0].active = true;
  m_.core[1].active = false;
  initial_ = m_.mem;
  memhash_ = 0;
  differing_ = 0;
  for (const std::int32_t a : touched_) istouched_[static_cast<std::size_t>(a)] = 0;
  touched_.clear();
  ran_.fill(false);
  output_.clear();
  undo_.clear();
  return {};
}

void Live::wrote(std::int32_t addr, std::int32_t old, std::int32_t value) {
  if (old == value) return;
  const auto a = static_cast<std::size_t>(addr);
  memhash_ += term(addr, value) - term(addr, old);
  if (old == initial_[a]) {
    ++differing_;
  } else if (value == initial_[a]) {
    --differing_;
  }
  if (istouched_[a] == 0) {
    istouched_[a] = 1;
    touched_.push_back(addr);
  }
}

bool Live::step(int n, bool prints) {
  Undo u{m_.core, ran_, -1, 0, m_.heapptr, output_.size()};
  ran_[static_cast<std::size_t>(n)] = true;
  vornsim::MemWrite w;
  bool ok = true;
  try {
    if (vornsim::executewatched(m_, n, w)) {
      u.addr = w.addr;
      u.old = w.old;
    }
  } catch (const vorn::Exit&) {
    ok = false;
  }
  if (prints) {
    output_ += printed_.text();
    printed_.clear();
  }
  undo_.push_back(u);
  if (u.addr >= 0) wrote(u.addr, u.old, m_.mem[static_cast<std::size_t>(u.addr)]);
  return ok;
}

void Live::undo(std::size_t mark) {
  while (undo_.size() > mark) {
    const Undo& u = undo_.back();
    m_.core = u.cores;
    ran_ = u.ran;
    m_.heapptr = u.heapptr;
    output_.resize(u.outlength);
    if (u.addr >= 0) {
      std::int32_t& word = m_.mem[static_cast<std::size_t>(u.addr)];
      const std::int32_t now = word;
      word = u.old;
      wrote(u.addr, now, u.old);
    }
    undo_.pop_back();
  }
}

bool Live::memorysince(std::size_t mark) {
  if (++stamp_ == 0) {
    seen_.assign(seen_.size(), 0);
    stamp_ = 1;
  }
  // The first write to a word after the mark holds what the word held at the mark.
  for (std::size_t k = mark; k < undo_.size(); ++k) {
    const Undo& u = undo_[k];
    if (u.addr < 0) continue;
    const auto a = static_cast<std::size_t>(u.addr);
    if (seen_[a] == stamp_) continue;
    seen_[a] = stamp_;
    if (m_.mem[a] != u.old) return false;
  }
  return true;
}

std::vector<std::pair<std::int32_t, std::int32_t>> Live::overlay() const {
  std::vector<std::pair<std::int32_t, std::int32_t>> words;
  words.reserve(differing_);
  for (const std::int32_t a : touched_) {
    const auto i = static_cast<std::size_t>(a);
    if (m_.mem[i] != initial_[i]) words.emplace_back(a, m_.mem[i]);
  }
  std::sort(words.begin(), words.end());
  return words;
}

void Live::enter(const CoreWords& zero, const CoreWords& one,
                 std::span<const std::pair<std::int32_t, std::int32_t>> overlay, std::uint64_t memhash,
                 std::int32_t heapptr, const std::string& output) {
  for (const std::int32_t a : touched_) {
    const auto i = static_cast<std::size_t>(a);
    m_.mem[i] = initial_[i];
    istouched_[i] = 0;
  }
  touched_.clear();
  for (const auto& [a, v] : overlay) {
    const auto i = static_cast<std::size_t>(a);
    m_.mem[i] = v;
    istouched_[i] = 1;
    touched_.push_back(a);
  }
  differing_ = overlay.size();
  memhash_ = memhash;
  setcore(m_.core[0], zero);
  setcore(m_.core[1], one);
  ran_ = {ranin(zero), ranin(one)};
  m_.heapptr = heapptr;
  output_ = output;
  undo_.clear();
}

// ---------------------------------------------------------------- the tables

void IndexTable::place(std::uint32_t i, std::uint64_t hash) {
  std::size_t at = hash & (slots_.size() - 1);
  while (slots_[at] != none) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = i;
}

void IndexTable::add(std::uint32_t i, const std::vector<std::uint64_t>& hashes) {
  if ((used_ + 1) * 2 > slots_.size()) {
    slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), none);
    for (std::uint32_t j = 0; j < used_; ++j) place(j, hashes[j]);
  }
  place(i, hashes[i]);
  ++used_;
}

std::uint32_t StateStore::corenumber(const CoreWords& w) {
  const std::uint64_t h = corehash(w);
  std::uint32_t i = coretable_.find(h, corehashes_, [&](std::uint32_t j) { return cores_[j] == w; });
  if (i != IndexTable::none) return i;
  i = static_cast<std::uint32_t>(cores_.size());
  cores_.push_back(w);
  corehashes_.push_back(h);
  coretable_.add(i, corehashes_);
  return i;
}

std::uint32_t StateStore::memorynumber(const Live& live) {
  const std::uint64_t h = live.memhash();
  const auto& mem = live.machine().mem;
  std::uint32_t i = memtable_.find(h, memhashes_, [&](std::uint32_t j) {
    const std::size_t from = offsets_[j], to = offsets_[j + 1];
    if (to - from != live.differing()) return false;
    for (std::size_t k = from; k < to; ++k) {
      if (mem[static_cast<std::size_t>(overlays_[k].first)] != overlays_[k].second) return false;
    }
    return true;
  });
  if (i != IndexTable::none) return i;
  i = static_cast<std::uint32_t>(memhashes_.size());
  const auto words = live.overlay();
  overlays_.insert(overlays_.end(), words.begin(), words.end());
  offsets_.push_back(overlays_.size());
  memhashes_.push_back(h);
  memtable_.add(i, memhashes_);
  return i;
}

std::uint32_t StateStore::outputnumber(const std::string& text) {
  const std::uint64_t h = mix(std::hash<std::string>{}(text));
  std::uint32_t i = outtable_.find(h, outhashes_, [&](std::uint32_t j) { return outputs_[j] == text; });
  if (i != IndexTable::none) return i;
  i = static_cast<std::uint32_t>(outputs_.size());
  outputs_.push_back(text);
  outhashes_.push_back(h);
  outtable_.add(i, outhashes_);
  return i;
}

std::pair<std::uint32_t, bool> StateStore::state(const StateKey& k) {
  const std::uint64_t h = statehash(k);
  std::uint32_t i = statetable_.find(h, statehashes_, [&](std::uint32_t j) { return states_[j] == k; });
  if (i != IndexTable::none) return {i, false};
  i = static_cast<std::uint32_t>(states_.size());
  states_.push_back(k);
  statehashes_.push_back(h);
  statetable_.add(i, statehashes_);
  return {i, true};
}

std::pair<std::uint32_t, bool> StateStore::here(const Live& live) {
  const vornsim::Machine& m = live.machine();
  StateKey k;
  for (int n = 0; n < isa::coreCount; ++n) {
    k.core[static_cast<std::size_t>(n)] = corenumber(corewords(m.core[static_cast<std::size_t>(n)], live.ran(n)));
  }
  k.memory = memorynumber(live);
  k.output = outputnumber(live.output());
  k.heapptr = m.heapptr;
  return state(k);
}

std::pair<std::uint32_t, bool> StateStore::after(std::uint32_t from, int n, const Live& live) {
  const vornsim::Machine& m = live.machine();
  const Undo& u = live.last();
  StateKey k = states_[from];
  const auto c = static_cast<std::size_t>(n);
  k.core[c] = corenumber(corewords(m.core[c], live.ran(n)));
  const vornsim::Core& one = m.core[1];
  if (n == 0 && (one.pc != u.cores[1].pc || one.active != u.cores[1].active)) {
    k.core[1] = corenumber(corewords(one, live.ran(1)));  // trap 15 started core 1
  }
  if (u.addr >= 0 && m.mem[static_cast<std::size_t>(u.addr)] != u.old) k.memory = memorynumber(live);
  if (live.output().size() != u.outlength) k.output = outputnumber(live.output());
  k.heapptr = m.heapptr;
  return state(k);
}

void StateStore::enter(std::uint32_t state, Live& live) const {
  const StateKey& k = states_[state];
  const std::span<const std::pair<std::int32_t, std::int32_t>> words(overlays_.data() + offsets_[k.memory],
                                                                     offsets_[k.memory + 1] - offsets_[k.memory]);
  live.enter(cores_[k.core[0]], cores_[k.core[1]], words, memhashes_[k.memory], k.heapptr, outputs_[k.output]);
}

std::size_t StateStore::bytes() const {
  std::size_t text = 0;
  for (const std::string& o : outputs_) text += o.capacity();
  return cores_.capacity() * sizeof(CoreWords) + corehashes_.capacity() * 8 + coretable_.bytes() +
         overlays_.capacity() * sizeof(overlays_[0]) + offsets_.capacity() * sizeof(std::size_t) +
         memhashes_.capacity() * 8 + memtable_.bytes() + outputs_.capacity() * sizeof(std::string) + text +
         outhashes_.capacity() * 8 + outtable_.bytes() + states_.capacity() * sizeof(StateKey) +
         statehashes_.capacity() * 8 + statetable_.bytes();
}

}  // namespace toolchain
