// What the checks need to know of a compiled program that only its trees and tokens show:
// each call with its count of arguments; each local that is assigned and never read, or
// read and never assigned (not in a function with inline assembly, which may read any
// register); where && and || stand together without parentheses; comparisons written as a
// chain (a < b < c). Collected right after a compilation, while the compiler's tables hold it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "build/record.hpp"

namespace toolchain {

struct CallFact {
  int callee = 0;
  std::size_t args = 0;
  Place place;  // the statement's
};

struct UnreadLocal {
  int function = 0;
  int reg = 0;
  Place place;  // its first assignment's statement
};

// A local that is read and never assigned: it holds whatever its register held.
struct UnsetLocal {
  int function = 0;
  int reg = 0;
  Place place;  // its first reading's statement
};

struct MixedLogic {
  Place place;  // the operator that meets the other kind
};

struct ChainedComparison {
  Place place;  // the second comparison's operator
};

struct Facts {
  std::vector<CallFact> calls;
  std::vector<UnreadLocal> unread;
  std::vector<UnsetLocal> unset;
  std::vector<MixedLogic> mixed;
  std::vector<ChainedComparison> chained;
};

// The facts of the program just compiled from source, whose pieces (as compile's reader cut
// it) are given. With a driver, the facts of the source as that program holds it: neither
// the driver's definitions nor the source's own main, which the driver's replaced.
Facts collectfacts(const std::vector<PieceStart>& pieces, bool driven = false);

}  // namespace toolchain
