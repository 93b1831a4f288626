// The exploration of every schedule, against a brute force that shares none of its parts: the
// whole graph of machine states (each kept as the text of its words), every core's step
// from every state, costs by preemptions with a breadth-first search, and its loops by
// Kosaraju's components. On each example and on generated two-core programs (stores into
// code, the heap, core 1 started once, twice or never, prints, waits, faults) both must give
// the same outcomes with the same fewest preemptions, and every witness must replay, through
// its text, to its outcome. A walk of every schedule one by one, without merging states,
// checks the brute force itself on the programs that have no loop.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "build/program.hpp"
#include "explore/explorer.hpp"
#include "explore/reduction.hpp"
#include "explore/story.hpp"
#include "run/session.hpp"
#include "simulator/loader.hpp"
#include "simulator/machine.hpp"
#include "simulator/run.hpp"
#include "text/memfile.hpp"
#include "text/quoted.hpp"

namespace {

namespace fs = std::filesystem;
using toolchain::ExploredOutcome;
using toolchain::CoreOutcome;

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string objectof(const std::string& name, const std::string& text) {
  const toolchain::Program p = toolchain::build(name, *toolchain::kindof(name), text);
  EXPECT_EQ(p.failed, toolchain::Stage::none) << name << p.compiled.text << p.assembled.messages;
  return p.object;
}

// An outcome as one line: the output, each core's end, the error.
std::string describe(const std::string& output, const std::array<CoreOutcome, 2>& ends, const std::string& error) {
  return toolchain::quoted(output) + " " + std::string(toolchain::outcomerow(ends[0]).name) + " " +
         std::string(toolchain::outcomerow(ends[1]).name) + (error.empty() ? "" : " " + error);
}
std::string describe(const ExploredOutcome& o) {
  const std::string error =
      o.error ? std::to_string(o.error->core) + ":" + o.error->text + "@" + std::to_string(o.error->at) : "";
  return describe(o.output, o.ends, error);
}

// Each outcome's fewest preemptions.
using Fewest = std::map<std::string, int>;

void fewer(Fewest& f, const std::string& outcome, int cost) {
  const auto [it, fresh] = f.emplace(outcome, cost);
  if (!fresh) it->second = std::min(it->second, cost);
}

// ---------------------------------------------------------------- the machine, stepped by hand

// A loaded machine and what one of its steps does, printed bytes included.
struct Bench {
  vornsim::Machine m;
  vornsim::Machine loaded;
  toolchain::MemOut out;

  explicit Bench(const std::string& object) {
    toolchain::MemOut notes;
    vornsim::resetmachine(m, out.file(), notes.file());
    const toolchain::MemIn in(object);
    vornsim::loadfile(m, in.file());
    m.notes = toolchain::nullsink();
    vornsim::startstate(m);
    m.core[0].active = true;
    loaded = m;
  }

  // Core n's step: false on a run-time error. Its bytes are appended to `printed`.
  bool step(int n, std::string& printed, vornsim::MemWrite& w) {
    out.clear();
    bool ok = true;
    try {
      vornsim::executewatched(m, n, w);
    } catch (const vorn::Exit&) {
      ok = false;
    }
    printed += out.text();
    return ok;
  }

  std::string error(int n) const {
    return std::to_string(n) + ":" + m.error.text + "@" + std::to_string(m.error.at);
  }
};

// How a core ended when the other one's error ended the run: a core that has not run an
// instruction yet (core 1 started but not yet chosen) did not take part.
CoreOutcome endof(const vornsim::Core& c, bool ran) {
  if (!ran) return toolchain::coreNone;
  return c.active ? toolchain::coreRunning : toolchain::coreStopped;
}

using Ran = std::array<bool, 2>;

// ---------------------------------------------------------------- every schedule, one by one

// Walks every schedule without merging states, each up to `depth` steps and all of them in
// `budget` steps; false when a schedule was longer (a program with a loop) or there were more.
bool walk(Bench& b, Ran ran, int last, int cost, std::string& printed, int depth, long& budget, Fewest& f) {
  vornsim::Machine& m = b.m;
  if (--budget < 0) return false;
  const bool zero = m.core[0].active, one = m.core[1].active;
  if (!zero && !one) {
    fewer(f, describe(printed, {toolchain::coreStopped, ran[1] ? toolchain::coreStopped : toolchain::coreNone}, ""), cost);
    return true;
  }
  if (depth == 0) return false;
  for (int n = 0; n < 2; ++n) {
    if (!m.core[static_cast<std::size_t>(n)].active) continue;
    const auto saved = m.core;
    const std::int32_t heap = m.heapptr;
    const std::size_t length = printed.size();
    const int c = cost + (zero && one && n != last ? 1 : 0);
    vornsim::MemWrite w{-1, 0, 0};
    bool ok = true;
    Ran now = ran;
    now[static_cast<std::size_t>(n)] = true;
    if (b.step(n, printed, w)) {
      ok = walk(b, now, n, c, printed, depth - 1, budget, f);
    } else {
      std::array<CoreOutcome, 2> ends{};
      ends[static_cast<std::size_t>(n)] = toolchain::coreFault;
      ends[static_cast<std::size_t>(1 - n)] =
          endof(saved[static_cast<std::size_t>(1 - n)], ran[static_cast<std::size_t>(1 - n)]);
      fewer(f, describe(printed, ends, b.error(n)), c);
    }
    if (w.addr >= 0) m.mem[static_cast<std::size_t>(w.addr)] = w.old;
    m.core = saved;
    m.heapptr = heap;
    printed.resize(length);
    if (!ok) return false;
  }
  return true;
}

// ---------------------------------------------------------------- the brute force

struct Brute {
  bool complete = true;
  std::size_t states = 0;
  Fewest fewest;
};

// A state as the brute force keeps it.
struct Frozen {
  std::array<vornsim::Core, 2> cores;
  Ran ran{};
  std::map<std::int32_t, std::int32_t> differing;  // memory words unlike the loaded program's
  std::int32_t heapptr = 0;
  std::string output;

  std::string key() const {
    std::string k;
    const auto put = [&k](std::int32_t w) { k.append(reinterpret_cast<const char*>(&w), sizeof w); };
    for (std::size_t n = 0; n < 2; ++n) {
      const vornsim::Core& c = cores[n];
      put(c.pc);
      put(c.active ? 1 : 0);
      put(ran[n] ? 1 : 0);
      for (const std::int32_t r : c.reg) put(r);
    }
    put(heapptr);
    for (const auto& [a, v] : differing) {
      put(a);
      put(v);
    }
    put(-1);
    return k + output;
  }
};

// Components by Kosaraju's two passes: the component of each state.
std::vector<int> kosaraju(const std::vector<std::array<int, 2>>& next) {
  const std::size_t n = next.size();
  std::vector<std::vector<int>> back(n);
  for (std::size_t u = 0; u < n; ++u) {
    for (const int v : next[u]) {
      if (v >= 0) back[static_cast<std::size_t>(v)].push_back(static_cast<int>(u));
    }
  }
  std::vector<int> order;
  std::vector<char> seen(n, 0);
  for (std::size_t root = 0; root < n; ++root) {
    if (seen[root] != 0) continue;
    std::vector<std::pair<int, int>> stack{{static_cast<int>(root), 0}};
    seen[root] = 1;
    while (!stack.empty()) {
      auto& [u, k] = stack.back();
      if (k < 2) {
        const int v = next[static_cast<std::size_t>(u)][static_cast<std::size_t>(k++)];
        if (v >= 0 && seen[static_cast<std::size_t>(v)] == 0) {
          seen[static_cast<std::size_t>(v)] = 1;
          stack.emplace_back(v, 0);
        }
      } else {
        order.push_back(u);
        stack.pop_back();
      }
    }
  }
  std::vector<int> comp(n, -1);
  int count = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (comp[static_cast<std::size_t>(*it)] >= 0) continue;
    std::vector<int> stack{*it};
    comp[static_cast<std::size_t>(*it)] = count;
    while (!stack.empty()) {
      const int u = stack.back();
      stack.pop_back();
      for (const int v : back[static_cast<std::size_t>(u)]) {
        if (comp[static_cast<std::size_t>(v)] < 0) {
          comp[static_cast<std::size_t>(v)] = count;
          stack.push_back(v);
        }
      }
    }
    ++count;
  }
  return comp;
}

Brute brute(const std::string& object, std::size_t most) {
  Bench b(object);
  Brute r;
  std::vector<Frozen> states;
  std::unordered_map<std::string, int> index;
  std::vector<std::array<int, 2>> next;  // each core's step: a state, or -1
  std::vector<std::array<std::string, 2>> faults;  // each core's step that failed: the outcome
  const auto add = [&](Frozen s) {
    const auto [it, fresh] = index.emplace(s.key(), static_cast<int>(states.size()));
    if (fresh) {
      states.push_back(std::move(s));
      next.push_back({-1, -1});
      faults.emplace_back();
    }
    return it->second;
  };
  add(Frozen{b.loaded.core, {}, {}, b.loaded.heapptr, ""});
  std::vector<std::int32_t> dirty;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states.size() > most) {
      r.complete = false;
      return r;
    }
    for (int n = 0; n < 2; ++n) {
      const Frozen s = states[i];
      if (!s.cores[static_cast<std::size_t>(n)].active) continue;
      for (const std::int32_t a : dirty) b.m.mem[static_cast<std::size_t>(a)] = b.loaded.mem[static_cast<std::size_t>(a)];
      dirty.clear();
      for (const auto& [a, v] : s.differing) {
        b.m.mem[static_cast<std::size_t>(a)] = v;
        dirty.push_back(a);
      }
      b.m.core = s.cores;
      b.m.heapptr = s.heapptr;
      Frozen t = s;
      t.ran[static_cast<std::size_t>(n)] = true;
      vornsim::MemWrite w{-1, 0, 0};
      if (!b.step(n, t.output, w)) {
        std::array<CoreOutcome, 2> ends{};
        ends[static_cast<std::size_t>(n)] = toolchain::coreFault;
        ends[static_cast<std::size_t>(1 - n)] =
            endof(s.cores[static_cast<std::size_t>(1 - n)], s.ran[static_cast<std::size_t>(1 - n)]);
        faults[i][static_cast<std::size_t>(n)] = describe(t.output, ends, b.error(n));
        continue;
      }
      if (w.addr >= 0) {
        dirty.push_back(w.addr);
        if (w.value == b.loaded.mem[static_cast<std::size_t>(w.addr)]) {
          t.differing.erase(w.addr);
        } else {
          t.differing[w.addr] = w.value;
        }
      }
      t.cores = b.m.core;
      for (vornsim::Core& c : t.cores) {
        c.ir = 0;
        c.icount = 0;
      }
      t.heapptr = b.m.heapptr;
      next[i][static_cast<std::size_t>(n)] = add(std::move(t));
    }
  }
  r.states = states.size();
  // The fewest preemptions to each (state, last core), breadth first with the free steps first.
  const std::size_t n = states.size();
  std::vector<std::array<int, 2>> dist(n, {INT32_MAX, INT32_MAX});
  std::deque<std::pair<int, int>> queue{{0, 0}};
  dist[0][0] = 0;
  while (!queue.empty()) {
    const auto [u, last] = queue.front();
    queue.pop_front();
    const Frozen& s = states[static_cast<std::size_t>(u)];
    const bool both = s.cores[0].active && s.cores[1].active;
    for (int c = 0; c < 2; ++c) {
      const int v = next[static_cast<std::size_t>(u)][static_cast<std::size_t>(c)];
      const int step = both && c != last ? 1 : 0;
      const int d = dist[static_cast<std::size_t>(u)][static_cast<std::size_t>(last)] + step;
      if (!faults[static_cast<std::size_t>(u)][static_cast<std::size_t>(c)].empty()) {
        fewer(r.fewest, faults[static_cast<std::size_t>(u)][static_cast<std::size_t>(c)], d);
      }
      if (v < 0 || d >= dist[static_cast<std::size_t>(v)][static_cast<std::size_t>(c)]) continue;
      dist[static_cast<std::size_t>(v)][static_cast<std::size_t>(c)] = d;
      if (step == 0) {
        queue.emplace_front(v, c);
      } else {
        queue.emplace_back(v, c);
      }
    }
  }
  const auto cheapest = [&dist](std::size_t u) { return std::min(dist[u][0], dist[u][1]); };
  for (std::size_t u = 0; u < n; ++u) {
    const Frozen& s = states[u];
    if (!s.cores[0].active && !s.cores[1].active) {
      fewer(r.fewest, describe(s.output, {toolchain::coreStopped, s.ran[1] ? toolchain::coreStopped : toolchain::coreNone}, ""), cheapest(u));
    }
  }
  // Fair loops: a component with steps of both cores inside; or, among the states where one
  // core alone is active, a component with a step inside.
  for (const bool single : {false, true}) {
    std::vector<std::array<int, 2>> edges = next;
    const auto alone = [&states](int u) {
      const Frozen& s = states[static_cast<std::size_t>(u)];
      return s.cores[0].active != s.cores[1].active;
    };
    if (single) {
      for (std::size_t u = 0; u < n; ++u) {
        for (int& v : edges[u]) {
          if (v >= 0 && (!alone(static_cast<int>(u)) || !alone(v))) v = -1;
        }
      }
    }
    const std::vector<int> comp = kosaraju(edges);
    std::map<int, std::array<bool, 2>> inside;
    for (std::size_t u = 0; u < n; ++u) {
      for (int c = 0; c < 2; ++c) {
        const int v = edges[u][static_cast<std::size_t>(c)];
        if (v >= 0 && comp[static_cast<std::size_t>(v)] == comp[u]) inside[comp[u]][static_cast<std::size_t>(c)] = true;
      }
    }
    for (std::size_t u = 0; u < n; ++u) {
      const auto it = inside.find(comp[u]);
      if (it == inside.end()) continue;
      const auto [zero, one] = it->second;
      if (single ? !(zero || one) : !(zero && one)) continue;
      const Frozen& s = states[u];
      std::array<CoreOutcome, 2> ends{};
      for (std::size_t c = 0; c < 2; ++c) ends[c] = it->second[c] ? toolchain::coreForever : endof(s.cores[c], s.ran[c]);
      fewer(r.fewest, describe(s.output, ends, ""), cheapest(u));
    }
  }
  return r;
}

// ---------------------------------------------------------------- checks

toolchain::Exploration explored(const std::string& object, bool reduce = true, std::uint64_t most = 10'000'000) {
  toolchain::ExploreOptions o;
  o.reduce = reduce;
  o.maxstates = most;
  const toolchain::Result<toolchain::Exploration> e = toolchain::explore(object, o);
  EXPECT_TRUE(e) << (e ? "" : e.error());
  return e ? *e : toolchain::Exploration{};
}

Fewest fewestof(const toolchain::Exploration& e) {
  Fewest f;
  for (const ExploredOutcome& o : e.outcomes) {
    EXPECT_EQ(f.count(describe(o)), 0u) << "twice: " << describe(o);
    f[describe(o)] = o.preemptions;
  }
  return f;
}

// Runs a witness through the text of its replay schedule: the outcome it gives, or for a
// loop whether going round it once comes back to the same machine.
void replays(const std::string& object, const ExploredOutcome& o) {
  std::string text = "replay:" + toolchain::replaytext(o.witness);
  if (!o.loop.empty()) text += (o.witness.empty() ? "" : ",") + toolchain::replaytext(o.loop);
  const toolchain::Result<toolchain::ScheduleText> schedule = toolchain::scheduleof(text);
  ASSERT_TRUE(schedule) << text;
  toolchain::Session s;
  ASSERT_TRUE(s.load(object));
  toolchain::RunOptions options;
  options.limit = toolchain::largestLimit;
  options.schedule = schedule->schedule;
  options.replay = schedule->replay;
  s.start(options);
  int preemptions = 0, last = 0;
  for (long k = 0; k < o.steps; ++k) {
    const int n = s.peek();
    ASSERT_GE(n, 0) << describe(o);
    if (s.cpu(0).active && s.cpu(1).active && n != last) ++preemptions;
    last = n;
    s.step();
  }
  EXPECT_EQ(preemptions, o.preemptions) << describe(o);
  for (int n = 0; n < 2; ++n) EXPECT_EQ(s.core(n).count, o.counts[static_cast<std::size_t>(n)]) << describe(o);
  if (o.ends[0] == toolchain::coreForever || o.ends[1] == toolchain::coreForever) {
    const auto mem = s.memory();
    const std::vector<std::int32_t> before(mem.begin(), mem.end());
    const auto pc = s.cpu(0).pc, pc1 = s.cpu(1).pc;
    const auto regs = s.cpu(0).reg, regs1 = s.cpu(1).reg;
    for (long k = 0; k < o.loopsteps; ++k) s.step();
    const auto now = s.memory();
    EXPECT_TRUE(std::equal(now.begin(), now.end(), before.begin())) << describe(o);
    EXPECT_TRUE(s.cpu(0).pc == pc && s.cpu(1).pc == pc1 && s.cpu(0).reg == regs && s.cpu(1).reg == regs1)
        << describe(o);
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.printed().output, o.output);
    return;
  }
  EXPECT_TRUE(s.ended()) << describe(o);
  EXPECT_EQ(s.printed().output, o.output);
}

// The explorer agrees with the brute force, with and without the reduction, and every witness
// replays. False when the brute force could not finish within `most` states.
bool agrees(const std::string& what, const std::string& object, std::size_t most) {
  const Brute b = brute(object, most);
  if (!b.complete) return false;
  for (const bool reduce : {true, false}) {
    const toolchain::Exploration e = explored(object, reduce);
    EXPECT_TRUE(e.exhaustive) << what;
    EXPECT_EQ(fewestof(e), b.fewest) << what << (reduce ? " (reduced)" : " (whole)");
    for (const ExploredOutcome& o : e.outcomes) replays(object, o);
  }
  return true;
}

// ---------------------------------------------------------------- generated programs

// How a generated program may go round: straight on to a stop, with waits on a word, or
// round and round for ever (its steps then keep the registers to a few values).
enum class Shape { straight, waits, forever };

// A random program for both cores: loads, stores and additions on three shared words, pushes
// and pops, prints of numbers, letters and a string, words from the heap stored through, copies
// of code words over others and numbers stored into code, a division that may fail, waits
// until a word is set or clear, and core 1 started once, twice or never. A program of the
// shape forever keeps to loads, stores, toggles and waits, and each core jumps back to its
// first step instead of stopping.
std::string generate(std::mt19937& rng, Shape shape) {
  const bool loops = shape != Shape::straight;
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto reg = [&pick] { return "r" + std::to_string(1 + pick(4)); };
  const auto word = [&pick] { return std::string(1, "xyz"[pick(3)]); };
  std::vector<std::string> labels;
  std::array<std::vector<std::string>, 2> code;
  int waits = 0;
  const auto snippet = [&](int core) {
    std::vector<std::string> s;
    constexpr std::array<int, 5> forever = {0, 1, 12, 13, 14};
    const int kind = shape == Shape::forever ? forever[static_cast<std::size_t>(pick(5))] : pick(loops ? 14 : 12);
    switch (kind) {
      case 0: s = {"ld " + reg() + " " + word()}; break;
      case 1: s = {"st " + reg() + " " + word()}; break;
      case 2: {
        const std::string r = reg();
        s = {"add " + r + " " + r + " #1"};
        break;
      }
      case 3: s = {"add " + reg() + " " + reg() + " " + reg()}; break;
      case 4: s = {"trap " + reg() + " #1"}; break;
      case 5: s = {"mov r5 #" + std::to_string(core == 0 ? 'a' : 'b'), "trap r5 #2"}; break;
      case 6: s = {"mov r6 #1", "trap r6 #14", "st " + reg() + " @0 r27"}; break;
      case 7: s = {"ld r7 LABEL", "st r7 LABEL"}; break;
      case 8: s = {"st " + reg() + " LABEL"}; break;
      case 9: s = {"div " + reg() + " " + reg() + " " + reg()}; break;
      case 10: s = {pick(2) == 0 ? "push r9 " + reg() : "pop r9 " + reg()}; break;
      case 11: s = {"mov r5 #21", "trap r5 #3"}; break;
      case 14: {
        const std::string r = reg();
        s = {"xor " + r + " " + r + " #1"};
        break;
      }
      default: {
        const std::string w = "w" + std::to_string(waits++);
        s = {":" + w + " ld r8 " + word(), std::string(pick(2) == 0 ? "jf" : "jt") + " r8 " + w};
        break;
      }
    }
    for (std::string& line : s) {
      const std::string label = "c" + std::to_string(core) + "_" + std::to_string(code[static_cast<std::size_t>(core)].size());
      labels.push_back(label);
      code[static_cast<std::size_t>(core)].push_back(":" + label + " " + line);
    }
  };
  const int starts = pick(4) == 0 ? 0 : 1 + pick(2);
  code[0].push_back("mov r9 #6000");
  code[1].push_back(":one mov r9 #6100");
  for (int core = 0; core < 2; ++core) {
    const int n = 3 + pick(4);
    for (int k = 0; k < n; ++k) snippet(core);
  }
  if (shape == Shape::forever) {
    code[0].insert(code[0].begin() + 1, "trap r0 #15");
    code[0].insert(code[0].begin() + 2, ":top0 mov r0 #0");
    code[1].insert(code[1].begin() + 1, ":top1 mov r0 #0");
  } else {
    for (int k = 0; k < starts; ++k) {
      const auto at = code[0].begin() + 1 + pick(static_cast<int>(code[0].size()));
      code[0].insert(at, "trap r0 #15");
    }
  }
  std::string text = ".symbol\n  x 5100\n  y 5101\n  z 5102\n.code 100\n";
  for (int core = 0; core < 2; ++core) {
    for (std::string line : code[static_cast<std::size_t>(core)]) {
      for (std::size_t at; (at = line.find("LABEL")) != std::string::npos;) {
        line.replace(at, 5, labels[static_cast<std::size_t>(pick(static_cast<int>(labels.size())))]);
      }
      text += "  " + line + "\n";
    }
    text += shape == Shape::forever ? "  jmp top" + std::to_string(core) + "\n" : "  trap r0 #0\n";
  }
  return text + ".data 20\n  one 104 105 0\n.end\n";
}

// ---------------------------------------------------------------- the tests

TEST(Footprint, TellsTheWordWrittenThePrintAndTheErrorOfEveryStepBeforeItRuns) {
  std::mt19937 rng(11);
  long steps = 0, writes = 0, faults = 0;
  for (int k = 0; k < 1000; ++k) {
    Bench b(objectof("gen.s", generate(rng, Shape::waits)));
    for (int n = 0; n < 200; ++n) {
      const bool zero = b.m.core[0].active, one = b.m.core[1].active;
      if (!zero && !one) break;
      const int core = zero && one ? static_cast<int>(rng() & 1u) : (zero ? 0 : 1);
      const toolchain::Footprint f = toolchain::footprint(b.m, core);
      std::string printed;
      vornsim::MemWrite w{-1, 0, 0};
      const bool ok = b.step(core, printed, w);
      ++steps;
      ASSERT_EQ(f.fault, !ok) << b.error(core);
      if (!ok) {
        ++faults;
        break;
      }
      EXPECT_EQ(f.write, w.addr);
      writes += w.addr >= 0;
      if (!printed.empty()) {
        EXPECT_TRUE(f.prints);
      }
    }
  }
  EXPECT_GT(writes, 1000);
  EXPECT_GT(faults, 50);
  EXPECT_GT(steps, 10000);
}

TEST(Explorer, TheBruteForceAgreesWithEveryScheduleWalkedOneByOne) {
  std::mt19937 rng(7);
  int walked = 0;
  for (int k = 0; k < 120; ++k) {
    const std::string text = generate(rng, Shape::straight);
    const std::string object = objectof("gen.s", text);
    Bench b(object);
    Fewest f;
    std::string printed;
    long budget = 2'000'000;
    if (!walk(b, {}, 0, 0, printed, 60, budget, f)) continue;
    const Brute r = brute(object, 100000);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.fewest, f) << text;
    ++walked;
  }
  EXPECT_GE(walked, 80);
}

TEST(Explorer, AgreesWithTheBruteForceOnEveryExample) {
  // Too many states for the brute force: race.vn is compared with fewer additions below, and
  // dualcore.vn counts its rounds of waiting without end.
  const std::set<std::string> large = {"race.vn", "dualcore.vn"};
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/examples")) {
    const std::string name = entry.path().filename().string();
    if (!toolchain::kindof(name) || large.count(name) != 0) continue;
    EXPECT_TRUE(agrees(name, objectof(name, readfile(entry.path())), 200000)) << name;
    ++compared;
  }
  EXPECT_GE(compared, 20);
  std::string race = readfile(SOURCE_DIR "/examples/race.vn");
  for (std::size_t at; (at = race.find("i < 10")) != std::string::npos;) race.replace(at, 6, "i < 3");
  EXPECT_TRUE(agrees("race.vn with three additions", objectof("race3.vn", race), 200000));
}

TEST(Explorer, AgreesWithTheBruteForceOnGeneratedPrograms) {
  std::mt19937 rng(2024);
  int compared = 0, forever = 0, both = 0, errors = 0;
  for (int k = 0; k < 1500; ++k) {
    const std::string text = generate(rng, std::array{Shape::straight, Shape::waits, Shape::forever}[static_cast<std::size_t>(k % 3)]);
    const std::string object = objectof("gen.s", text);
    if (!agrees(text, object, 60000)) continue;
    ++compared;
    for (const ExploredOutcome& o : explored(object).outcomes) {
      forever += o.ends[0] == toolchain::coreForever || o.ends[1] == toolchain::coreForever;
      both += o.ends[0] == toolchain::coreForever && o.ends[1] == toolchain::coreForever;
      errors += o.error.has_value();
    }
  }
  EXPECT_GE(compared, 1400);
  EXPECT_GT(forever, 400);  // waits and jumps back give loops of one core and of both
  EXPECT_GT(both, 300);
  EXPECT_GT(errors, 1000);
}

TEST(Explorer, RaceEndsWithEveryCountFromTwoToTwentyAndTheReductionSavesStates) {
  const std::string object = objectof("race.vn", readfile(SOURCE_DIR "/examples/race.vn"));
  const toolchain::Exploration e = explored(object);
  ASSERT_TRUE(e.exhaustive);
  std::set<std::string> outputs;
  for (const ExploredOutcome& o : e.outcomes) {
    EXPECT_EQ(o.ends, (std::array{toolchain::coreStopped, toolchain::coreStopped}));
    outputs.insert(o.output);
  }
  std::set<std::string> counts;
  for (int n = 2; n <= 20; ++n) counts.insert("count = " + std::to_string(n) + "\n");
  EXPECT_EQ(outputs, counts);
  EXPECT_EQ(e.outcomes.size(), counts.size());
  // Fewest preemptions: 1 for 20 (core 0 waits for core 1 once) and 10 (core 0 holds its last
  // load over all of core 1's additions), 3 for 11 to 19, 5 for 2 to 9.
  for (const ExploredOutcome& o : e.outcomes) {
    const int count = std::stoi(o.output.substr(8));
    EXPECT_EQ(o.preemptions, count == 10 || count == 20 ? 1 : count > 10 ? 3 : 5) << o.output;
  }
  const toolchain::Exploration whole = explored(object, false);
  EXPECT_EQ(fewestof(whole), fewestof(e));
  EXPECT_LT(e.states, whole.states);
}

TEST(Explorer, PetersonKeepsEveryScheduleToOneOutcomeAndBadlockLetsBothInWithTwoPreemptions) {
  const toolchain::Exploration peterson =
      explored(objectof("peterson.vn", readfile(SOURCE_DIR "/examples/peterson.vn")));
  ASSERT_TRUE(peterson.exhaustive);
  ASSERT_EQ(peterson.outcomes.size(), 1u);
  EXPECT_EQ(peterson.outcomes[0].output, "count = 10\n");
  EXPECT_EQ(peterson.outcomes[0].ends, (std::array{toolchain::coreStopped, toolchain::coreStopped}));

  const toolchain::Exploration bad = explored(objectof("badlock.vn", readfile(SOURCE_DIR "/examples/badlock.vn")));
  ASSERT_TRUE(bad.exhaustive);
  int fewest = INT32_MAX;
  for (const ExploredOutcome& o : bad.outcomes) {
    if (o.output.find("both cores were inside at once") != std::string::npos) fewest = std::min(fewest, o.preemptions);
  }
  EXPECT_EQ(fewest, 2);
  EXPECT_EQ(bad.outcomes.front().preemptions, 0);
  EXPECT_EQ(bad.outcomes.front().output, "count = 2\n");
}

// Small programs of two cores in assembly text: core 0 starts core 1 at `one`.
std::string twocores(const std::string& zero, const std::string& one) {
  return ".symbol\n  flag 5100\n.code 100\n  trap r0 #15\n  " + zero + ":one " + one + ".data 20\n  one\n.end\n";
}

TEST(Explorer, AFairLoopIsAnOutcomeAndAStarvedCoreIsNone) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> outcomes;  // describe() of each, in the report's order
  };
  const std::vector<Case> cases = {
      {"a busy wait on a flag the other core sets ends",
       twocores(":wait ld r1 flag\n  jf r1 wait\n  trap r1 #1\n  trap r0 #0\n",
                "mov r1 #7\n  st r1 flag\n  trap r0 #0\n"),
       {"\"7\" stopped stopped"}},
      {"two cores that hand a token back and forth run for ever",
       twocores(":mine ld r1 flag\n  jt r1 mine\n  mov r1 #1\n  st r1 flag\n  jmp mine\n",
                "ld r1 flag\n  jf r1 one\n  st r0 flag\n  jmp one\n"),
       {"\"\" forever forever"}},
      {"a wait for a flag no one sets runs for ever once the other core has stopped",
       twocores(":wait ld r1 flag\n  jf r1 wait\n  trap r0 #0\n", "trap r0 #0\n"),
       {"\"\" forever stopped"}},
      {"core 0 alone, round and round",
       ".symbol\n.code 100\n:again jmp again\n.data 5000\n.end\n",
       {"\"\" forever none"}},
  };
  for (const Case& c : cases) {
    const std::string object = objectof("loop.s", c.program);
    const toolchain::Exploration e = explored(object);
    EXPECT_TRUE(e.exhaustive) << c.what;
    std::vector<std::string> got;
    for (const ExploredOutcome& o : e.outcomes) {
      got.push_back(describe(o));
      replays(object, o);
      if (o.ends[0] == toolchain::coreForever) {
        EXPECT_GT(o.loopsteps, 0) << c.what;
      }
    }
    EXPECT_EQ(got, c.outcomes) << c.what;
  }
}

TEST(Explorer, WordsSetBeforeTheRunAndWordsWatchedAtItsEnd) {
  // Core 0 prints flag, then each core stores its own number into flag.
  const std::string object =
      objectof("last.s", twocores("ld r1 flag\n  trap r1 #1\n  mov r1 #1\n  st r1 flag\n  trap r0 #0\n",
                                  "mov r1 #2\n  st r1 flag\n  trap r0 #0\n"));
  toolchain::ExploreOptions o;
  o.words = {{5100, 7}};
  const auto plain = toolchain::explore(object, o);
  ASSERT_TRUE(plain);
  std::set<std::string> outputs;
  for (const ExploredOutcome& x : plain->outcomes) outputs.insert(x.output);
  EXPECT_EQ(outputs, (std::set<std::string>{"7", "2"}));  // core 1 may store before core 0 loads
  o.watched = {5100};
  const auto watched = toolchain::explore(object, o);
  ASSERT_TRUE(watched);
  std::set<std::pair<std::string, std::int32_t>> ends;
  for (const ExploredOutcome& x : watched->outcomes) ends.emplace(x.output, x.watched.at(0));
  EXPECT_EQ(ends, (std::set<std::pair<std::string, std::int32_t>>{{"7", 1}, {"7", 2}, {"2", 1}}));
}

TEST(Explorer, ABoundEndsTheExplorationAndSaysSo) {
  // dualcore.vn counts its rounds of waiting: its states do not end before the count wraps.
  const std::string object = objectof("dualcore.vn", readfile(SOURCE_DIR "/examples/dualcore.vn"));
  const toolchain::Exploration e = explored(object, true, 5000);
  EXPECT_FALSE(e.exhaustive);
  EXPECT_EQ(e.bound, toolchain::Bound::states);
  EXPECT_GE(e.states, 5000u);
  for (const ExploredOutcome& o : e.outcomes) replays(object, o);
  toolchain::ExploreOptions o;
  o.maxseconds = 0;
  EXPECT_EQ(toolchain::explore(object, o)->bound, toolchain::Bound::seconds);
  o = toolchain::ExploreOptions{};
  o.maxmemory = 1;
  EXPECT_EQ(toolchain::explore(object, o)->bound, toolchain::Bound::memory);
  EXPECT_FALSE(toolchain::explore("not an object file", o));
}

TEST(Story, JoinsTheLoadAndTheStoresOfALostUpdate) {
  const toolchain::Program p =
      toolchain::build("race.vn", toolchain::Kind::source, readfile(SOURCE_DIR "/examples/race.vn"));
  const toolchain::Exploration e = explored(p.object);
  const auto lost = std::find_if(e.outcomes.begin(), e.outcomes.end(),
                                 [](const ExploredOutcome& o) { return o.output == "count = 19\n"; });
  ASSERT_NE(lost, e.outcomes.end());
  const toolchain::Result<toolchain::Story> s = toolchain::story(p, *lost);
  ASSERT_TRUE(s);
  ASSERT_EQ(static_cast<long>(s->steps.size()), lost->steps);
  EXPECT_EQ(std::count_if(s->steps.begin(), s->steps.end(), [](const auto& x) { return x.preempted; }),
            lost->preemptions);
  const toolchain::Global* count = nullptr;
  for (const toolchain::Global& g : s->globals) {
    if (g.name == "count") count = &g;
  }
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(toolchain::globalat(*s, count->address), count);
  // One core loads count, the other stores it, then the first stores over it.
  bool joined = false;
  for (const toolchain::Link& l : s->links) {
    EXPECT_NE(l.first.core, l.second.core);
    EXPECT_TRUE(l.first.write || l.second.write);
    EXPECT_LT(l.first.step, l.second.step);
    for (const toolchain::Link& m : s->links) {
      joined = joined || (l.first.addr == count->address && !l.first.write && l.second.write && m.first.step == l.second.step &&
                          m.first.write && m.second.write && m.second.core == l.first.core);
    }
  }
  EXPECT_TRUE(joined);
}

}  // namespace
