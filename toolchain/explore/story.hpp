// The story of a witness: the steps of one schedule as two lanes, one for each core, the
// steps at which the schedule switched cores, and the memory accesses that made the
// difference: for each word that a preempted core touches both before the preemption and
// after the other core's run, its last access before joined to the first of the other core's
// that conflicts with it, and the other core's last conflicting access joined to its first
// after. For a lost update that joins the load of the core that was preempted to the other's
// store, and that store to the preempted core's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "build/program.hpp"
#include "explore/explorer.hpp"
#include "result.hpp"
#include "run/tracer.hpp"

namespace toolchain {

// A data word a step read or wrote (the fetch of an instruction only when the word was
// written in the run: code that a store changed).
struct Access {
  long step = 0;  // from 1
  int core = 0;
  std::int32_t addr = 0;
  bool write = false;
  std::int32_t before = 0;  // the word before the step
  std::int32_t after = 0;   // ... and after it (the same for a read)
};

struct StoryStep {
  TracedStep traced;
  std::string text;            // its instruction, as a trace shows it
  bool switched = false;       // the schedule switched cores before it
  bool preempted = false;      // ... away from a core that could have gone on
  bool loop = false;           // it belongs to the loop of a program that runs for ever
  std::vector<Access> accesses;
};

// Two accesses of different cores to one word, at least one a write, in the order the
// schedule put them.
struct Link {
  Access first, second;
};

struct Story {
  std::vector<StoryStep> steps;
  std::vector<Link> links;
  std::vector<Global> globals;  // the names of a compiled program's words
};

// The story of an outcome's witness (and of its loop), run on the program, which must have
// built.
Result<Story> story(const Program& p, const ExploredOutcome& o);

// The global that holds an address, or nullptr.
const Global* globalat(const Story& s, std::int32_t addr);

}  // namespace toolchain
