// What a name a user types stands for in a run that stands still: a local of a frame, a
// global (NAME, or NAME[K] for an element), a register ($r5, $fp, or r5, fp without the $),
// or a memory word (*ADDR). The terminal's debugger, the editor's debug adapter and the
// studio read names through this one lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debug/engine.hpp"

namespace toolchain {

struct Named {
  enum Kind {
    none,   // it names nothing here: `why` says so
    local,  // a local of the frame: its register, the frame's fp and its value there
    corereg,  // a register of the core
    word,   // one memory word, from
    words,  // the words from..to of a global array
  } kind = none;
  int reg = 0;
  std::int32_t fp = 0;
  std::int32_t value = 0;  // a local's
  std::int32_t from = 0, to = 0;
  int global = -1;  // the global's index among globalsof(program), for word and words of a global
  std::string why;
};

// What the text names in frame `depth` of the core (0: the innermost).
Named namedin(const Debugger& d, int core, std::size_t depth, std::string_view text);

// The register a name stands for: r0..r31 or a role's name (fp, sp, retval, rads), with or
// without a leading $.
std::optional<int> registernamed(std::string_view name);

}  // namespace toolchain
