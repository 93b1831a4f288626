#include "debug/history.hpp"

#include <algorithm>

namespace toolchain {

namespace {

constexpr std::uint32_t coreBit = 0x80000000u;
constexpr long stepsMax = 0x7FFFFFFFL;  // what the entries' 31 bits of step hold

}  // namespace

History::History(long interval, std::size_t budget) : interval_(std::max(1L, interval)), budget_(budget) {
  latest_.fill(none);
}

void History::begin(const Session& s) {
  snapshots_.clear();
  snapshotbytes_ = 0;
  cores_.clear();
  entries_.clear();
  latest_.fill(none);
  full_ = false;
  furthest_ = s.steps();
  snapshots_.push_back(s.save());
  snapshotbytes_ += snapshots_.back().bytes();
}

bool History::note(const Session& s, const StepRecord& r) {
  if (full_ || r.number <= furthest_ || snapshots_.empty()) return false;
  if (r.number >= stepsMax || bytes() > budget_) {
    full_ = true;
    return false;
  }
  furthest_ = r.number;
  const auto k = static_cast<std::size_t>(r.number - 1);
  if (k / 64 >= cores_.size()) cores_.push_back(0);
  if (r.core == 1) cores_[k / 64] |= std::uint64_t{1} << (k % 64);
  if (r.wrote && r.write.addr >= 0 && r.write.addr < isa::memSize) {
    const auto a = static_cast<std::size_t>(r.write.addr);
    entries_.push_back(Entry{static_cast<std::uint32_t>(r.number) | (r.core == 1 ? coreBit : 0u),
                             static_cast<std::uint16_t>(r.write.addr), static_cast<std::uint16_t>(r.pc), r.write.old,
                             r.write.value, latest_[a]});
    latest_[a] = static_cast<std::uint32_t>(entries_.size() - 1);
  }
  if (r.number % interval_ != 0) return false;
  snapshots_.push_back(s.save(&snapshots_.back()));
  snapshotbytes_ += snapshots_.back().bytes();
  return true;
}

std::size_t History::nearest(long step) const {
  if (snapshots_.empty()) return 0;
  const long first = snapshots_.front().step();
  const auto k = static_cast<std::size_t>(std::max(0L, step - first) / interval_);
  return std::min(k, snapshots_.size() - 1);
}

int History::coreof(long step) const {
  if (step < 1 || step > furthest_ || snapshots_.empty() || step <= snapshots_.front().step()) return -1;
  const auto k = static_cast<std::size_t>(step - 1);
  return k / 64 < cores_.size() && (cores_[k / 64] >> (k % 64) & 1u) != 0 ? 1 : 0;
}

WordWrite History::unpack(const Entry& e) {
  return WordWrite{static_cast<long>(e.stepcore & ~coreBit), (e.stepcore & coreBit) != 0 ? 1 : 0, e.pc, e.addr, e.old,
                   e.value};
}

std::optional<WordWrite> History::lastwrite(std::int32_t addr, long step) const {
  const std::vector<WordWrite> w = writes(addr, step, 1);
  if (w.empty()) return std::nullopt;
  return w.front();
}

std::vector<WordWrite> History::writes(std::int32_t addr, long step, std::size_t most) const {
  std::vector<WordWrite> found;
  if (addr < 0 || addr >= isa::memSize) return found;
  for (std::uint32_t k = latest_[static_cast<std::size_t>(addr)]; k != none && found.size() < most;
       k = entries_[k].previous) {
    const WordWrite w = unpack(entries_[k]);
    if (w.step <= step) found.push_back(w);
  }
  return found;
}

std::vector<WordWrite> History::between(long from, long to) const {
  std::vector<WordWrite> found;
  const auto first = std::lower_bound(entries_.begin(), entries_.end(), from, [](const Entry& e, long step) {
    return static_cast<long>(e.stepcore & ~coreBit) < step;
  });
  for (auto it = first; it != entries_.end(); ++it) {
    const WordWrite w = unpack(*it);
    if (w.step > to) break;
    found.push_back(w);
  }
  return found;
}

std::size_t History::bytes() const {
  return snapshotbytes_ + cores_.capacity() * sizeof(std::uint64_t) + entries_.capacity() * sizeof(Entry) +
         snapshots_.capacity() * sizeof(Snapshot) + sizeof(*this);
}

}  // namespace toolchain
