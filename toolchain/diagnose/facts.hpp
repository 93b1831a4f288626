// What the checks (and the watch of a run) need to know of a compiled program that only its
// trees and tokens show: each call with its count of arguments and whether its value is used;
// each local that is assigned and never read, or read and never assigned (not in a function
// with inline assembly, which may read any register); how each function ends (with a value,
// without one, or never, in a recursion with no way out); constant indexes past an array's
// end; where && and || stand together without parentheses; comparisons written as a chain
// (a < b < c); a ';' after a complete statement. Collected right after a compilation, while
// the compiler's tables hold it. Every place is one of the text (a line and a column), at
// the name the finding is about wherever the tokens show it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "build/record.hpp"

namespace toolchain {

struct CallFact {
  int callee = 0;
  std::size_t args = 0;
  Place place;        // the call's name
  bool used = false;  // its value is used (the call is no statement of its own)
};

struct UnreadLocal {
  int function = 0;
  int reg = 0;
  Place place;  // its name at its first assignment
};

// A local that is read and never assigned: it holds whatever its register held.
struct UnsetLocal {
  int function = 0;
  int reg = 0;
  Place place;  // its name at its first reading
};

// How a function (with a body of its own, not a macro) ends.
struct FunctionFact {
  int function = 0;
  bool assembly = false;  // its body holds inline assembly: nothing below is known of it
  bool value = false;     // some return gives a value
  bool novalue = false;   // some path ends without one (a bare return, or the body's end)
  bool endless = false;   // every path calls into a recursion that has no way out
  std::vector<int> cycle;  // for an endless one: the functions of its recursion, itself first
};

// An element of a global array with a constant index outside it.
struct ConstantIndex {
  int array = 0;
  std::int32_t index = 0;
  Place place;  // the index
};

struct MixedLogic {
  Place place;  // the operator that meets the other kind
};

struct ChainedComparison {
  Place place;  // the second comparison's operator
};

// A ';' at a line's end that ends nothing: statements end at the end of their line. The empty
// statement of while (...) ;, if (...) ; or else ; is a body and stays, and a ';' between two
// statements on one line joins them.
struct StraySemicolon {
  Place place;
};

struct Facts {
  std::vector<CallFact> calls;
  std::vector<UnreadLocal> unread;
  std::vector<UnsetLocal> unset;
  std::vector<FunctionFact> functions;
  std::vector<ConstantIndex> indexes;
  std::vector<MixedLogic> mixed;
  std::vector<ChainedComparison> chained;
  std::vector<StraySemicolon> semicolons;
};

// The facts of the program just compiled from source, whose pieces (as compile's reader cut
// it) are given. With a driver, the facts of the source as that program holds it: neither
// the driver's definitions nor the source's own main, which the driver's replaced.
Facts collectfacts(const std::vector<PieceStart>& pieces, bool driven = false);

// The function's facts, or nullptr for a function without a body.
const FunctionFact* functionfact(const Facts& f, int function);

}  // namespace toolchain
