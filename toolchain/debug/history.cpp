#include "debug/history.hpp"

#include <algorithm>
#include <bit>

namespace toolchain {

namespace {

constexpr std::uint32_t coreBit = 0x80000000u;
constexpr long stepsMax = 0x7FFFFFFFL;  // what the entries' 31 bits of step hold

}  // namespace

History::History(long interval, std::size_t budget) : interval_(std::max(1L, interval)), budget_(budget) {
  latest_.fill(none);
}

void History::begin(const Session& s, std::int32_t codefrom, std::int32_t codeto) {
  codefrom_ = std::clamp(codefrom, 0, isa::memSize);
  codeto_ = std::clamp(codeto, codefrom_, isa::memSize);
  ranwords_ = static_cast<std::size_t>(codeto_ - codefrom_) / 64 + 1;
  ran_.assign(ranwords_, 0);
  ranat_ = 0;
  regs_.assign(1, 0);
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

bool History::note(const Session& s, const StepRecord& r, std::uint32_t regs) {
  if (full_ || r.number <= furthest_ || snapshots_.empty()) return false;
  if (r.number >= stepsMax || bytes() > budget_) {
    full_ = true;
    return false;
  }
  furthest_ = r.number;
  const auto k = static_cast<std::size_t>(r.number - 1);
  if (k / 64 >= cores_.size()) cores_.push_back(0);
  if (r.core == 1) cores_[k / 64] |= std::uint64_t{1} << (k % 64);
  const std::size_t bit = ranbit(r.pc);
  ran_[ranat_ + bit / 64] |= std::uint64_t{1} << (bit % 64);
  regs_.back() |= std::uint64_t{regs} << (r.core == 1 ? isa::regCount : 0);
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
  ranat_ = ran_.size();
  ran_.resize(ran_.size() + ranwords_, 0);
  regs_.push_back(0);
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

std::size_t History::ranbit(std::int32_t pc) const {
  const auto off = static_cast<std::uint32_t>(pc - codefrom_);  // a pc below the code wraps past its end
  const auto span = static_cast<std::uint32_t>(codeto_ - codefrom_);
  return off < span ? off : span;
}

long History::stepsof(int core, long from, long to) const {
  if (snapshots_.empty()) return 0;
  from = std::max(from, snapshots_.front().step() + 1);
  to = std::min(to, furthest_);
  if (from > to) return 0;
  // The core-1 steps among from..to, a word of 64 steps at a time.
  long ones = 0;
  const auto first = static_cast<std::size_t>(from - 1);
  const auto last = static_cast<std::size_t>(to - 1);
  for (std::size_t w = first / 64; w <= last / 64 && w < cores_.size(); ++w) {
    std::uint64_t bits = cores_[w];
    if (w == first / 64) bits &= ~std::uint64_t{0} << (first % 64);
    if (w == last / 64 && last % 64 != 63) bits &= (std::uint64_t{1} << (last % 64 + 1)) - 1;
    ones += std::popcount(bits);
  }
  return core == 1 ? ones : to - from + 1 - ones;
}

bool History::ranin(std::size_t k, std::int32_t pc) const {
  if (k >= snapshots_.size()) return false;
  const std::size_t bit = ranbit(pc);
  return (ran_[k * ranwords_ + bit / 64] >> (bit % 64) & 1u) != 0;
}

bool History::wrotein(std::size_t k, int core, int reg) const {
  if (k >= regs_.size() || reg < 0 || reg >= isa::regCount) return true;
  return (regs_[k] >> (reg + (core == 1 ? isa::regCount : 0)) & 1u) != 0;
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
  return snapshotbytes_ + (cores_.capacity() + ran_.capacity() + regs_.capacity()) * sizeof(std::uint64_t) +
         entries_.capacity() * sizeof(Entry) + snapshots_.capacity() * sizeof(Snapshot) + sizeof(*this);
}

}  // namespace toolchain
