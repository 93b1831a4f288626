#include "explore/explorer.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "explore/reduction.hpp"
#include "explore/statestore.hpp"
#include "run/session.hpp"

namespace toolchain {

std::string_view boundname(Bound b) {
  switch (b) {
    case Bound::none: return "none";
    case Bound::states: return "states";
    case Bound::memory: return "memory";
    case Bound::seconds: break;
  }
  return "seconds";
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t none = UINT32_MAX;
constexpr std::uint32_t unreached = UINT32_MAX;  // the cost of a node not reached
constexpr std::uint64_t progressEvery = 1 << 16;  // expansions between progress reports

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// How a node was first reached at its cost: the node before it and the core that stepped.
struct Pred {
  std::uint32_t state = none;
  std::uint8_t last = 0;
  std::uint8_t core = 0;
};

// A step of a path: the state it starts from and the core that takes it.
struct Edge {
  std::uint32_t state;
  int core;
};

// An outcome found, with the cheapest place it was found at so far: a node, and for a
// run-time error the core whose step from that node failed; for a loop, the loop's steps.
struct Found {
  ExploredOutcome outcome;
  std::uint32_t cost = unreached;
  std::uint32_t state = none;
  int last = 0;
  int failing = -1;
  std::vector<Edge> loop;
};

// The key that tells outcomes apart in a map.
std::string outcomekey(const ExploredOutcome& o) {
  std::string k = o.output;
  k += '\0';
  for (const CoreOutcome f : o.ends) k += static_cast<char>('0' + static_cast<int>(f));
  if (o.error) k += std::to_string(o.error->core) + ':' + std::to_string(o.error->at) + ':' + o.error->text;
  for (const std::int32_t w : o.watched) k += ',' + std::to_string(w);
  return k;
}

// Strongly connected components by Tarjan's algorithm, without recursion: next(u, k) gives
// the k-th successor of u (k 0 or 1) or none. The component of each node.
template <typename Next>
std::vector<std::uint32_t> components(std::size_t n, Next next) {
  std::vector<std::uint32_t> index(n, none), low(n, 0), comp(n, none);
  std::vector<std::uint8_t> onstack(n, 0);
  std::vector<std::uint32_t> stack;
  std::vector<std::pair<std::uint32_t, int>> frames;
  std::uint32_t counter = 0, comps = 0;
  const auto open = [&](std::uint32_t v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    onstack[v] = 1;
    frames.emplace_back(v, 0);
  };
  for (std::uint32_t root = 0; root < n; ++root) {
    if (index[root] != none) continue;
    open(root);
    while (!frames.empty()) {
      auto& [u, k] = frames.back();
      if (k < 2) {
        const std::uint32_t v = next(u, k++);
        if (v == none) continue;
        if (index[v] == none) {
          open(v);
        } else if (onstack[v] != 0) {
          low[u] = std::min(low[u], index[v]);
        }
        continue;
      }
      const std::uint32_t done = u;
      frames.pop_back();
      if (low[done] == index[done]) {
        std::uint32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onstack[w] = 0;
          comp[w] = comps;
        } while (w != done);
        ++comps;
      }
      if (!frames.empty()) low[frames.back().first] = std::min(low[frames.back().first], low[done]);
    }
  }
  return comp;
}

// The search: nodes (a state and the core that ran last) taken by fewest preemptions first,
// in buckets by preemptions (0, 1, 2, ...: every schedule of k preemptions before any of
// k + 1, as iterative deepening would, but each node once).
class Search {
 public:
  Search(const ExploreOptions& o, Clock::time_point start) : options_(o), start_(start) {}

  Result<void> load(std::string_view object) { return live_.load(object, options_.words); }
  void run(const std::function<void(std::uint64_t)>& progress);
  // Finds the fair loops: true when one has both cores running in it.
  bool loops();

  bool exhaustive() const { return bound_ == Bound::none; }
  Bound bound() const { return bound_; }
  std::uint64_t states() const { return store_.size(); }
  std::size_t bytes() const;
  std::vector<ExploredOutcome> outcomes() const;

 private:
  void grow();
  void reach(std::uint32_t t, int last, std::uint32_t cost, Pred p);
  void expand(std::uint32_t s, int last, std::uint32_t cost);
  std::pair<std::uint32_t, bool> stepfrom(std::uint32_t s, int last, int core, std::uint32_t cost);
  void record(const ExploredOutcome& o, std::uint32_t cost, std::uint32_t s, int last, int failing,
              std::vector<Edge> loop = {});
  int lastat(std::uint32_t t, int core) const;
  bool both(std::uint32_t s) const { return activein(store_.core(s, 0)) && activein(store_.core(s, 1)); }
  bool bounded();
  std::vector<Edge> pathto(std::uint32_t s, int last) const;
  std::vector<Edge> loopfrom(std::uint32_t v, const std::vector<std::uint32_t>& comp, bool single) const;
  CoreOutcome otherend(const CoreWords& w) const;
  std::vector<std::int32_t> watched() const;

  ExploreOptions options_;
  Clock::time_point start_;
  Live live_;
  StateStore store_;
  SoloRuns solos_;
  std::vector<std::array<std::uint32_t, 2>> cost_, succ_;
  std::vector<std::array<Pred, 2>> pred_;
  std::vector<std::uint8_t> expanded_;  // bit k: the node of last core k
  std::vector<std::vector<std::uint64_t>> buckets_;
  std::uint32_t livestate_ = none;  // the state the live machine stands in
  std::map<std::string, Found> found_;
  Bound bound_ = Bound::none;
  std::uint64_t expansions_ = 0;
};

void Search::grow() {
  cost_.push_back({unreached, unreached});
  succ_.push_back({none, none});
  pred_.emplace_back();
  expanded_.push_back(0);
}

std::size_t Search::bytes() const {
  std::size_t queued = 0;
  for (const auto& b : buckets_) queued += b.capacity() * sizeof(std::uint64_t);
  return store_.bytes() + solos_.bytes() + queued +
         cost_.capacity() * (2 * sizeof(cost_[0]) + sizeof(pred_[0]) + sizeof(expanded_[0]));
}

// The core that ran last as a node at t keeps it: the one that stepped when both are active,
// else the one active (for whom the choice costs nothing either way).
int Search::lastat(std::uint32_t t, int core) const {
  const bool zero = activein(store_.core(t, 0)), one = activein(store_.core(t, 1));
  if (zero && one) return core;
  return one ? 1 : 0;
}

void Search::reach(std::uint32_t t, int last, std::uint32_t cost, Pred p) {
  const auto l = static_cast<std::size_t>(last);
  if (cost >= cost_[t][l]) return;
  cost_[t][l] = cost;
  pred_[t][l] = p;
  if (buckets_.size() <= cost) buckets_.resize(cost + 1);
  buckets_[cost].push_back(std::uint64_t{t} << 1 | l);
}

// The watched words as the live machine holds them.
std::vector<std::int32_t> Search::watched() const {
  std::vector<std::int32_t> values;
  for (const std::int32_t a : options_.watched) {
    values.push_back(a >= 0 && a < isa::memSize ? live_.machine().mem[static_cast<std::size_t>(a)] : 0);
  }
  return values;
}

CoreOutcome Search::otherend(const CoreWords& w) const {
  if (!ranin(w)) return coreNone;
  return activein(w) ? coreRunning : coreStopped;
}

void Search::record(const ExploredOutcome& o, std::uint32_t cost, std::uint32_t s, int last, int failing,
                    std::vector<Edge> loop) {
  Found& f = found_[outcomekey(o)];
  if (cost >= f.cost) return;
  f = Found{o, cost, s, last, failing, std::move(loop)};
}

// Core's step from state s (a node whose last core is `last`), reached at `cost`; leaves the
// live machine in the state it leads to (or in s after a run-time error, giving none).
std::pair<std::uint32_t, bool> Search::stepfrom(std::uint32_t s, int last, int core, std::uint32_t cost) {
  const Footprint f = footprint(live_.machine(), core);
  const std::size_t mark = live_.mark();
  if (!live_.step(core, f.prints)) {
    const vornsim::Machine& m = live_.machine();
    ExploredOutcome o;
    o.output = live_.output();
    o.ends[static_cast<std::size_t>(core)] = coreFault;
    o.ends[static_cast<std::size_t>(1 - core)] = otherend(store_.core(s, 1 - core));
    o.error = ExploredError{core, m.error.at, m.error.text != nullptr ? m.error.text : ""};
    o.watched = watched();
    record(o, cost, s, last, core);
    live_.undo(mark);
    return {none, false};
  }
  const auto [t, fresh] = store_.after(s, core, live_);
  if (fresh) grow();
  succ_[s][static_cast<std::size_t>(core)] = t;
  livestate_ = t;
  reach(t, lastat(t, core), cost,
        Pred{s, static_cast<std::uint8_t>(last), static_cast<std::uint8_t>(core)});
  return {t, fresh};
}

void Search::expand(std::uint32_t s, int last, std::uint32_t cost) {
  const auto bit = static_cast<std::uint8_t>(1u << last);
  if ((expanded_[s] & bit) != 0 || cost_[s][static_cast<std::size_t>(last)] != cost) return;
  expanded_[s] = static_cast<std::uint8_t>(expanded_[s] | bit);
  if (livestate_ != s) {
    store_.enter(s, live_);
    livestate_ = s;
  }
  const bool zero = activein(store_.core(s, 0)), one = activein(store_.core(s, 1));
  if (!zero && !one) {
    ExploredOutcome o;
    o.output = store_.output(s);
    o.ends = {coreStopped, ranin(store_.core(s, 1)) ? coreStopped : coreNone};
    o.watched = watched();
    record(o, cost, s, last, -1);
    return;
  }
  if (zero != one) {
    stepfrom(s, last, zero ? 0 : 1, cost);
    return;
  }
  const int other = 1 - last;
  bool alone = false;
  if (options_.reduce) {
    const StateKey& k = store_.key(s);
    alone = solos_.of(live_, other, k.core[static_cast<std::size_t>(other)], k.memory)
                .commutes(footprint(live_.machine(), last));
  }
  const std::size_t mark = live_.mark();
  if (alone) {
    if (stepfrom(s, last, last, cost).second) return;
    // A step taken alone came back to a state found before: the other core runs here too.
    live_.undo(mark);
    livestate_ = s;
    stepfrom(s, last, other, cost + 1);
    return;
  }
  stepfrom(s, last, other, cost + 1);
  live_.undo(mark);
  livestate_ = s;
  stepfrom(s, last, last, cost);
}

bool Search::bounded() {
  if (store_.size() >= options_.maxstates) {
    bound_ = Bound::states;
  } else if ((expansions_ & 1023) == 0 && bytes() > options_.maxmemory) {
    bound_ = Bound::memory;
  } else if ((expansions_ & 255) == 0 && since(start_) > options_.maxseconds) {
    bound_ = Bound::seconds;
  }
  return bound_ != Bound::none;
}

void Search::run(const std::function<void(std::uint64_t)>& progress) {
  const auto [s0, fresh] = store_.here(live_);
  if (fresh) grow();
  livestate_ = s0;
  reach(s0, 0, 0, Pred{});
  for (std::size_t p = 0; p < buckets_.size(); ++p) {
    while (!buckets_[p].empty()) {
      const std::uint64_t node = buckets_[p].back();
      buckets_[p].pop_back();
      expand(static_cast<std::uint32_t>(node >> 1), static_cast<int>(node & 1), static_cast<std::uint32_t>(p));
      ++expansions_;
      if (progress && expansions_ % progressEvery == 0) progress(store_.size());
      if (bounded()) return;
    }
    std::vector<std::uint64_t>().swap(buckets_[p]);
  }
}

// The steps from the start to a node, by the way it was first reached at its cost.
std::vector<Edge> Search::pathto(std::uint32_t s, int last) const {
  std::vector<Edge> path;
  for (Pred p = pred_[s][static_cast<std::size_t>(last)]; p.state != none; p = pred_[p.state][p.last]) {
    path.push_back(Edge{p.state, p.core});
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// A loop from v back to v inside its component that runs every core the component runs
// (single: the component of a core running alone). Breadth first to each core in turn.
std::vector<Edge> Search::loopfrom(std::uint32_t v, const std::vector<std::uint32_t>& comp, bool single) const {
  const std::uint32_t c = comp[v];
  const auto edge = [&](std::uint32_t u, int k) {
    const std::uint32_t w = succ_[u][static_cast<std::size_t>(k)];
    if (w == none || comp[w] != c) return none;
    if (single && both(u)) return none;
    return w;
  };
  std::array<bool, 2> needed{};
  for (std::uint32_t u = 0; u < comp.size(); ++u) {
    if (comp[u] != c) continue;
    for (int k = 0; k < 2; ++k) needed[static_cast<std::size_t>(k)] |= edge(u, k) != none;
  }
  std::vector<Edge> loop;
  std::uint32_t at = v;
  // Each round: the shortest way from `at` to a step of a needed core (or, when none is
  // needed, back to v), then that step.
  while (needed[0] || needed[1] || at != v || loop.empty()) {
    std::map<std::uint32_t, Edge> from;  // how each state was reached
    std::vector<std::uint32_t> queue{at};
    from.emplace(at, Edge{none, -1});
    std::uint32_t goal = none;
    int goalcore = -1;
    for (std::size_t q = 0; q < queue.size() && goal == none; ++q) {
      const std::uint32_t u = queue[q];
      for (int k = 0; k < 2 && goal == none; ++k) {
        const std::uint32_t w = edge(u, k);
        if (w == none) continue;
        const bool wanted = (needed[0] || needed[1]) ? needed[static_cast<std::size_t>(k)] : w == v;
        if (wanted) {
          goal = u;
          goalcore = k;
        } else if (from.emplace(w, Edge{u, k}).second) {
          queue.push_back(w);
        }
      }
    }
    std::vector<Edge> part{Edge{goal, goalcore}};
    for (std::uint32_t u = goal; from.at(u).state != none; u = from.at(u).state) part.push_back(from.at(u));
    loop.insert(loop.end(), part.rbegin(), part.rend());
    needed[static_cast<std::size_t>(goalcore)] = false;
    at = succ_[goal][static_cast<std::size_t>(goalcore)];
  }
  return loop;
}

bool Search::loops() {
  const std::size_t n = store_.size();
  bool twocore = false;
  for (const bool single : {false, true}) {
    const auto next = [&](std::uint32_t u, int k) {
      const std::uint32_t w = succ_[u][static_cast<std::size_t>(k)];
      if (w == none || !single) return w;
      return both(u) || both(w) ? none : w;
    };
    const std::vector<std::uint32_t> comp = components(n, next);
    // Which cores step inside each component, and its cheapest node.
    std::vector<std::array<bool, 2>> runs(n);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cheapest(n, {unreached, none});
    for (std::uint32_t u = 0; u < n; ++u) {
      for (int k = 0; k < 2; ++k) {
        const std::uint32_t w = next(u, k);
        if (w != none && comp[w] == comp[u]) runs[comp[u]][static_cast<std::size_t>(k)] = true;
      }
      const std::uint32_t c = std::min(cost_[u][0], cost_[u][1]);
      if (c < cheapest[comp[u]].first) cheapest[comp[u]] = {c, u};
    }
    for (std::uint32_t c = 0; c < n; ++c) {
      const bool fair = single ? (runs[c][0] || runs[c][1]) : (runs[c][0] && runs[c][1]);
      if (!fair || cheapest[c].second == none) continue;
      const std::uint32_t v = cheapest[c].second;
      twocore = twocore || !single;
      ExploredOutcome o;
      o.output = store_.output(v);
      for (int k = 0; k < 2; ++k) {
        const CoreWords& w = store_.core(v, k);
        o.ends[static_cast<std::size_t>(k)] = runs[c][static_cast<std::size_t>(k)] ? coreForever
                                              : ranin(w)                            ? coreStopped
                                                                                    : coreNone;
      }
      const int last = cost_[v][0] <= cost_[v][1] ? 0 : 1;
      const std::uint32_t cost = cost_[v][static_cast<std::size_t>(last)];
      if (cost >= found_[outcomekey(o)].cost) continue;
      record(o, cost, v, last, -1, loopfrom(v, comp, single));
    }
  }
  return twocore;
}

std::vector<ExploredOutcome> Search::outcomes() const {
  std::vector<ExploredOutcome> list;
  for (const auto& [key, f] : found_) {
    ExploredOutcome o = f.outcome;
    std::vector<Edge> path = pathto(f.state, f.last);
    if (f.failing >= 0) path.push_back(Edge{f.state, f.failing});
    o.preemptions = static_cast<int>(f.cost);
    o.steps = static_cast<long>(path.size());
    for (const Edge& e : path) {
      if (both(e.state)) addturn(o.witness, e.core);
    }
    o.loopsteps = static_cast<long>(f.loop.size());
    for (const Edge& e : f.loop) {
      if (both(e.state)) addturn(o.loop, e.core);
    }
    list.push_back(std::move(o));
  }
  return list;
}

// ---------------------------------------------------------------- witnesses replayed

// The machine as a state holds it, read from a session.
struct Seen {
  std::vector<std::int32_t> memory;
  std::array<CoreState, isa::coreCount> cores;
  std::int32_t heapptr;
  std::string output;
  bool operator==(const Seen& o) const {
    if (memory != o.memory || heapptr != o.heapptr || output != o.output) return false;
    for (std::size_t k = 0; k < cores.size(); ++k) {
      if (cores[k].pc != o.cores[k].pc || cores[k].reg != o.cores[k].reg || cores[k].active != o.cores[k].active) {
        return false;
      }
    }
    return true;
  }
};

Seen seen(const Session& s) {
  const auto mem = s.memory();
  return Seen{std::vector<std::int32_t>(mem.begin(), mem.end()), {s.cpu(0), s.cpu(1)}, s.heapptr(),
              std::string(s.printed().output)};
}

// Runs an outcome's witness in a session: its counts, or why it does not give the outcome.
Result<void> replay(std::string_view object, const ExploreOptions& eo, ExploredOutcome& o) {
  Session s;
  if (!s.load(object)) return Failure{std::string("the program no longer loads")};
  for (const auto& [a, v] : eo.words) s.poke(a, v);
  s.start(witnessoptions(o));
  for (long k = 0; k < o.steps && s.step(); ++k) {
  }
  for (int n = 0; n < isa::coreCount; ++n) o.counts[static_cast<std::size_t>(n)] = s.core(n).count;
  if (o.ends[0] == coreForever || o.ends[1] == coreForever) {
    const Seen before = seen(s);
    for (long k = 0; k < o.loopsteps && s.step(); ++k) {
    }
    if (!(seen(s) == before) || std::string(s.printed().output) != o.output) {
      return Failure{std::string("a loop's witness did not come round")};
    }
    return {};
  }
  bool same = s.ended() && std::string(s.printed().output) == o.output;
  for (int n = 0; n < isa::coreCount; ++n) same = same && s.core(n).end == o.ends[static_cast<std::size_t>(n)];
  if (const Fault* f = s.fault()) same = same && o.error && f->core == o.error->core && f->at == o.error->at;
  for (std::size_t k = 0; k < eo.watched.size(); ++k) same = same && s.word(eo.watched[k]) == o.watched[k];
  if (!same) return Failure{std::string("a witness did not replay to its outcome")};
  return {};
}

// The report's order: fewest preemptions, then the output, then the ends.
bool before(const ExploredOutcome& a, const ExploredOutcome& b) {
  if (a.preemptions != b.preemptions) return a.preemptions < b.preemptions;
  if (a.output != b.output) return a.output < b.output;
  if (a.ends != b.ends) return a.ends < b.ends;
  return outcomekey(a) < outcomekey(b);
}

}  // namespace

RunOptions witnessoptions(const ExploredOutcome& o) {
  RunOptions options;
  options.limit = largestLimit;
  options.schedule = Schedule::replay;
  options.replay = o.witness;
  for (const Turn& t : o.loop) {
    for (std::uint64_t k = 0; k < t.count; ++k) addturn(options.replay, t.core);
  }
  return options;
}

Result<Exploration> explore(std::string_view object, const ExploreOptions& options,
                            const std::function<void(std::uint64_t)>& progress) {
  const Clock::time_point start = Clock::now();
  Exploration e;
  auto search = std::make_unique<Search>(options, start);
  if (Result<void> loaded = search->load(object); !loaded) return Failure{loaded.error()};
  search->run(progress);
  e.states = search->states();
  e.bytes = search->bytes();
  // A fair loop of both cores is found by the reduction, but its fewest preemptions only by
  // the whole graph: explore again without the reduction then.
  if (search->loops() && options.reduce && search->exhaustive()) {
    ExploreOptions whole = options;
    whole.reduce = false;
    search = std::make_unique<Search>(whole, start);
    if (Result<void> loaded = search->load(object); !loaded) return Failure{loaded.error()};
    search->run(progress);
    search->loops();
    e.states += search->states();
    e.bytes = std::max(e.bytes, search->bytes());
  }
  e.exhaustive = search->exhaustive();
  e.bound = search->bound();
  e.outcomes = search->outcomes();
  for (ExploredOutcome& o : e.outcomes) {
    if (Result<void> r = replay(object, options, o); !r) return Failure{r.error()};
  }
  std::sort(e.outcomes.begin(), e.outcomes.end(), before);
  e.seconds = since(start);
  return e;
}

}  // namespace toolchain
