#include "run/tracer.hpp"

#include <algorithm>

#include "build/disassemble.hpp"
#include "text/joined.hpp"

namespace toolchain {

std::string instructionof(const TracedStep& s, const CodeIndex& map) {
  if (s.outside) return joined("; address ", std::to_string(s.record.pc), " is outside memory");
  const std::string_view listed = map.instruction(s.record.pc, s.record.word);
  return listed.empty() ? instructiontext(isa::decode(s.record.word)) : std::string(listed);
}

Tracer::Tracer(const Program& p)
    : program_(p), map_(p), session_(out_.file(), notes_.file(), 0), counts_(map_.names().size()) {
  for (std::size_t f = 0; f < counts_.size(); ++f) counts_[f].function = f;
}

Result<void> Tracer::load() {
  Result<void> loaded = session_.load(program_.object);
  notes_.clear();
  return loaded;
}

void Tracer::start(const RunOptions& options) {
  session_.start(options);
  for (FunctionCount& c : counts_) c.count.fill(0);
}

bool Tracer::step(TracedStep& s) {
  if (!session_.step(&s.record)) return false;
  s.out = out_.text();
  s.note = notes_.text();
  out_.clear();
  notes_.clear();
  const StepRecord& r = s.record;
  s.fault = session_.ended() && session_.fault() != nullptr;
  s.outside = s.fault && session_.fault()->fetch;
  s.line = map_.line(r.pc);
  s.function = map_.function(r.pc);
  // A fetch outside memory is no instruction: vornsim's count leaves it out, and so do these.
  if (!s.outside) ++counts_[s.function].count[static_cast<std::size_t>(r.core)];
  return true;
}

std::vector<FunctionCount> Tracer::functioncounts() const {
  std::vector<FunctionCount> ran;
  for (const FunctionCount& c : counts_) {
    if (c.count[0] + c.count[1] > 0) ran.push_back(c);
  }
  std::stable_sort(ran.begin(), ran.end(), [](const FunctionCount& a, const FunctionCount& b) {
    return a.count[0] + a.count[1] > b.count[0] + b.count[1];
  });
  return ran;
}

std::int32_t Tracer::heapused() const { return session_.heapptr() - isa::heapStart; }

}  // namespace toolchain
