#include "exploration.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "diagnose/diagnostics.hpp"
#include "run/outcomes.hpp"
#include "text/bytechars.hpp"
#include "text/joined.hpp"
#include "text/quoted.hpp"

namespace vorn {

namespace {

using nlohmann::ordered_json;
using toolchain::joined;

constexpr std::size_t lane = 40;  // the width of a core's lane in a story

// A core's end in the race's words, with its instructions in the witness.
std::string endtext(const toolchain::ExploredOutcome& o, int core) {
  toolchain::Told t;
  t.core = core;
  t.count = o.counts[static_cast<std::size_t>(core)];
  if (o.error) {
    t.text = o.error->text;
    t.at = o.error->at;
  }
  const toolchain::CoreOutcome end = o.ends[static_cast<std::size_t>(core)];
  return joined(told(end, toolchain::Surface::race, t), " (", std::to_string(t.count), ")");
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return joined(std::to_string(n), " ", n == 1 ? one : many);
}

// The first line: every schedule explored, or the bound that ended the exploration.
std::string summary(const toolchain::Exploration& e) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f s", e.seconds);
  const std::string counts = joined(plural(e.outcomes.size(), "outcome", "outcomes"), ", ",
                                    plural(e.states, "state", "states"), ", ", seconds);
  if (e.exhaustive) return joined("every schedule explored: ", counts, "\n");
  return joined("not every schedule explored: ", plural(e.states, "state", "states"), ", then the --max-",
                toolchain::boundname(e.bound), " bound; ", plural(e.outcomes.size(), "outcome", "outcomes"),
                " so far, ", seconds, "\n");
}

// A word's name in a story: a compiled program's global (an element of an array by its
// index), else its address in brackets.
std::string wordname(const toolchain::Story& s, std::int32_t addr) {
  const toolchain::Global* g = toolchain::globalat(s, addr);
  if (g == nullptr) return joined("[", std::to_string(addr), "]");
  if (!g->array) return g->name;
  return joined(g->name, "[", std::to_string(addr - g->address), "]");
}

std::string accesstext(const toolchain::Story& s, const toolchain::Access& a) {
  if (!a.write) return joined(wordname(s, a.addr), " = ", std::to_string(a.before));
  return joined(wordname(s, a.addr), " ", std::to_string(a.before), " -> ", std::to_string(a.after));
}

// Whether the story shows a step on a line of its own: the ends of each run of one core and
// the steps the links join; the others are folded, with what they printed.
std::vector<bool> visible(const toolchain::Story& s) {
  std::vector<bool> show(s.steps.size(), false);
  for (std::size_t k = 0; k < s.steps.size(); ++k) {
    const bool next = k + 1 < s.steps.size() && (s.steps[k + 1].switched || s.steps[k + 1].loop != s.steps[k].loop);
    show[k] = k == 0 || k + 1 == s.steps.size() || s.steps[k].switched || next;
  }
  for (const toolchain::Link& l : s.links) {
    show[static_cast<std::size_t>(l.first.step - 1)] = true;
    show[static_cast<std::size_t>(l.second.step - 1)] = true;
  }
  return show;
}

// One line of the lanes: the step number, then the text in its core's lane.
std::string laneline(const std::string& step, int core, const std::string& text) {
  std::string line = std::string(6 - std::min<std::size_t>(6, step.size()), ' ') + step + "  ";
  if (core == 1) line += std::string(lane, ' ');
  return line + text + "\n";
}

std::string steptext(const toolchain::Story& s, const toolchain::StoryStep& st) {
  std::string text = joined(std::to_string(st.traced.record.pc), "  ", st.text);
  for (const toolchain::Access& a : st.accesses) text += joined("  ", accesstext(s, a));
  if (!st.traced.out.empty()) text += joined("  prints ", toolchain::quoted(st.traced.out));
  return text;
}

// How a link reads: which core did what to the word first, and what the other did after.
std::string linktext(const toolchain::Story& s, const toolchain::Link& l) {
  const toolchain::Access& a = l.first;
  const toolchain::Access& b = l.second;
  const std::string w = wordname(s, a.addr);
  const std::string at = joined(" at step ", std::to_string(a.step));
  const std::string bt = joined(" at step ", std::to_string(b.step));
  const std::string ca = joined("core ", std::to_string(a.core)), cb = joined("core ", std::to_string(b.core));
  if (!a.write) {
    return joined(ca, " read ", accesstext(s, a), at, ", then ", cb, " wrote it, ", accesstext(s, b), bt);
  }
  if (!b.write) return joined(cb, " read ", accesstext(s, b), bt, ", as ", ca, " had written it", at);
  return joined(cb, " wrote ", accesstext(s, b), bt, ", over what ", ca, " had written", at);
}

}  // namespace

std::string exploredtext(const toolchain::Program& p, const toolchain::Exploration& e) {
  std::size_t wide = 12;
  for (const auto& o : e.outcomes) wide = std::max(wide, endtext(o, 0).size());
  std::string text = summary(e);
  const auto row = [&text, wide](const std::string& n, const std::string& pre, const std::string& zero,
                                 const std::string& one, const std::string& out) {
    char head[64];
    std::snprintf(head, sizeof head, "%3s  %11s  ", n.c_str(), pre.c_str());
    text += head + zero + std::string(wide - zero.size() + 2, ' ') + one;
    text += std::string(std::max<std::size_t>(wide, one.size()) - one.size() + 2, ' ') + out + "\n";
  };
  row("#", "preemptions", "core 0", "core 1", "output");
  for (std::size_t k = 0; k < e.outcomes.size(); ++k) {
    const auto& o = e.outcomes[k];
    row(std::to_string(k + 1), std::to_string(o.preemptions), endtext(o, 0), endtext(o, 1), toolchain::quoted(o.output));
    text += joined("     replay:", toolchain::replaytext(o.witness));
    if (o.ends[0] == toolchain::coreForever || o.ends[1] == toolchain::coreForever) {
      text += joined("  then round and round: ", o.loop.empty() ? "the one core" : toolchain::replaytext(o.loop));
    }
    text += "\n";
  }
  if (!e.outcomes.empty()) {
    const std::string file = toolchain::shown(p.path);
    text += joined("replay one: vorn trace ", file, " --schedule replay:...\n");
    text += joined("its story: vorn race ", file, " --all --explain N\n");
  }
  return text;
}

std::string exploredjson(const toolchain::Exploration& e) {
  ordered_json outcomes = ordered_json::array();
  for (const auto& o : e.outcomes) {
    ordered_json cores = ordered_json::array();
    for (int c = 0; c < 2; ++c) {
      cores.push_back({{"end", std::string(toolchain::outcomerow(o.ends[static_cast<std::size_t>(c)]).name)},
                       {"count", o.counts[static_cast<std::size_t>(c)]}});
    }
    const bool forever = o.ends[0] == toolchain::coreForever || o.ends[1] == toolchain::coreForever;
    outcomes.push_back({
        {"output", toolchain::bytechars(o.output)},
        {"cores", cores},
        {"error", o.error ? ordered_json{{"core", o.error->core}, {"at", o.error->at}, {"text", o.error->text}}
                          : ordered_json(nullptr)},
        {"witness", toolchain::replaytext(o.witness)},
        {"loop", forever ? ordered_json(toolchain::replaytext(o.loop)) : ordered_json(nullptr)},
        {"preemptions", o.preemptions},
    });
  }
  const ordered_json j = {
      {"exhaustive", e.exhaustive},
      {"bound", e.exhaustive ? ordered_json(nullptr) : ordered_json(std::string(toolchain::boundname(e.bound)))},
      {"states", e.states},
      {"seconds", static_cast<double>(static_cast<long>(e.seconds * 1000 + 0.5)) / 1000},
      {"outcomes", outcomes},
  };
  return j.dump() + "\n";
}

std::string storytext(const toolchain::Exploration& e, std::size_t k, const toolchain::Story& s) {
  const toolchain::ExploredOutcome& o = e.outcomes[k - 1];
  std::string text = joined("outcome ", std::to_string(k), " of ", std::to_string(e.outcomes.size()), ": ",
                            toolchain::quoted(o.output), ", core 0 ", endtext(o, 0), ", core 1 ", endtext(o, 1),
                            "\n");
  text += joined("replay:", toolchain::replaytext(o.witness), ", ", plural(static_cast<std::uint64_t>(o.preemptions),
                                                                           "preemption", "preemptions"), "\n\n");
  text += laneline("step", 0, std::string("core 0") + std::string(lane - 6, ' ') + "core 1");
  const std::vector<bool> show = visible(s);
  int preemptions = 0;
  for (std::size_t i = 0; i < s.steps.size();) {
    const toolchain::StoryStep& st = s.steps[i];
    const int core = st.traced.record.core;
    if (st.preempted) {
      text += joined("        -- preemption ", std::to_string(++preemptions), ": core ", std::to_string(1 - core),
                     " could go on, core ", std::to_string(core), " runs\n");
    }
    if (st.loop && (i == 0 || !s.steps[i - 1].loop)) text += "        -- from here the loop, round and round\n";
    if (show[i]) {
      text += laneline(std::to_string(st.traced.record.number), core, steptext(s, st));
      ++i;
      continue;
    }
    std::size_t j = i;
    std::string printed;
    for (; j < s.steps.size() && !show[j]; ++j) printed += s.steps[j].traced.out;
    const std::string prints = printed.empty() ? "" : joined(", printing ", toolchain::quoted(printed));
    text += laneline("", core, joined("... ", plural(j - i, "step", "steps"), prints));
    i = j;
  }
  if (!s.links.empty()) {
    text += "\nWhat the preemptions changed:\n";
    for (const toolchain::Link& l : s.links) text += joined("  ", linktext(s, l), "\n");
  }
  return text;
}

}  // namespace vorn
