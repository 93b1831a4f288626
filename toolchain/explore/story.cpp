#include "explore/story.hpp"

#include <algorithm>
#include <optional>

#include "explore/reduction.hpp"

namespace toolchain {

namespace {

// The words a step is about to read, with their values: its data word, trap 3's string, and
// its instruction when a store wrote that word before.
std::vector<Access> reads(const Session& s, int n, long step, const std::vector<bool>& written) {
  const CoreState c = s.cpu(n);
  const auto mem = s.memory();
  const Footprint f = footprint(mem, c.pc, c.reg);
  std::vector<Access> list;
  const auto add = [&](std::int32_t a) {
    const std::int32_t v = mem[static_cast<std::size_t>(a)];
    list.push_back(Access{step, n, a, false, v, v});
  };
  if (f.fault) return list;
  if (written[static_cast<std::size_t>(f.fetch)]) add(f.fetch);
  if (f.read >= 0) add(f.read);
  for (std::int32_t a = f.string; a >= 0 && a <= f.stringend; ++a) add(a);
  return list;
}

bool conflict(const Access& a, const Access& b) { return a.write || b.write; }

// The last (or first) access of a core to a word among steps [from, to), that conflicts with
// `with` when given.
std::optional<Access> find(const Story& s, std::size_t from, std::size_t to, int core, std::int32_t addr,
                           bool last, const Access* with) {
  std::optional<Access> found;
  for (std::size_t k = from; k < to; ++k) {
    if (s.steps[k].traced.record.core != core) continue;
    for (const Access& a : s.steps[k].accesses) {
      if (a.addr != addr || (with != nullptr && !conflict(a, *with))) continue;
      if (!last && found) return found;
      found = a;
    }
  }
  return found;
}

void link(Story& s, const Access& first, const Access& second) {
  const auto same = [&](const Link& l) {
    return l.first.step == first.step && l.second.step == second.step && l.first.addr == first.addr &&
           l.first.write == first.write && l.second.write == second.write;
  };
  if (std::none_of(s.links.begin(), s.links.end(), same)) s.links.push_back(Link{first, second});
}

// The links across the preemption at step i: for a word the preempted core touches on
// either side of the other core's run, the first access of that run that conflicts with the
// one before and the last that conflicts with the one after.
void across(Story& s, std::size_t i) {
  const int preempted = s.steps[i - 1].traced.record.core;
  const int other = 1 - preempted;
  std::size_t j = i;
  while (j < s.steps.size() && s.steps[j].traced.record.core == other) ++j;
  std::vector<std::int32_t> words;
  for (std::size_t k = i; k < j; ++k) {
    for (const Access& a : s.steps[k].accesses) words.push_back(a.addr);
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  // Only a word the preempted core touches on both sides of the other's run was in its hands
  // across the preemption.
  for (const std::int32_t w : words) {
    const auto before = find(s, 0, i, preempted, w, true, nullptr);
    const auto after = find(s, j, s.steps.size(), preempted, w, false, nullptr);
    if (!before || !after) continue;
    if (const auto b = find(s, i, j, other, w, false, &*before)) link(s, *before, *b);
    if (const auto b = find(s, i, j, other, w, true, &*after)) link(s, *b, *after);
  }
}

}  // namespace

Result<Story> story(const Program& p, const ExploredOutcome& o) {
  Tracer t(p);
  if (Result<void> loaded = t.load(); !loaded) return Failure{loaded.error()};
  t.start(witnessoptions(o));
  const Session& s = t.session();
  Story story;
  story.globals = globalsof(p);
  std::vector<bool> written(isa::memSize, false);
  int last = -1;
  for (long k = 0; k < o.steps + o.loopsteps; ++k) {
    const int n = s.peek();
    if (n < 0) break;
    StoryStep step;
    step.switched = last >= 0 && n != last;
    step.preempted = step.switched && s.cpu(last).active;
    step.loop = k >= o.steps;
    step.accesses = reads(s, n, k + 1, written);
    t.step(step.traced);
    const StepRecord& r = step.traced.record;
    if (r.wrote) {
      step.accesses.push_back(Access{r.number, n, r.write.addr, true, r.write.old, r.write.value});
      written[static_cast<std::size_t>(r.write.addr)] = true;
    }
    step.text = instructionof(step.traced, t.codemap());
    story.steps.push_back(std::move(step));
    last = n;
  }
  for (std::size_t i = 1; i < story.steps.size(); ++i) {
    if (story.steps[i].preempted) across(story, i);
  }
  std::sort(story.links.begin(), story.links.end(), [](const Link& a, const Link& b) {
    return a.first.step != b.first.step ? a.first.step < b.first.step : a.second.step < b.second.step;
  });
  return story;
}

const Global* globalat(const Story& s, std::int32_t addr) {
  for (const Global& g : s.globals) {
    if (addr >= g.address && addr < g.address + g.words) return &g;
  }
  return nullptr;
}

}  // namespace toolchain
