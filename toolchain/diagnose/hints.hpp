// The hints chosen by the cause a line shows rather than by the message alone: a keyword
// used as a name, the habits of other languages that compile meets as some other mistake (a
// for loop reads as a call, 'A' as a missing value, 0x10 as a number with a name after it),
// a ';' after a complete statement, and a name near the one at fault ("did you mean
// 'area'?"). Every such hint is a row of one table; the first row whose cause the line shows
// gives the diagnostic's hint instead of the message's own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toolchain {

// What a hint is chosen from: the line at fault, the place in it and the line above it, the name at fault (""
// for none), the names in scope that lie near it, and the message's own hint.
struct HintContext {
  std::string_view line;
  std::size_t column = 0;  // from 1
  std::string_view previous;  // the nearest line above that holds code
  std::string_view name;
  std::vector<std::string> near;
  std::string_view fallback;
};

struct Hint {
  std::string_view cause;  // what the line shows, as the tests name it
  // The word the hint speaks of when the line shows the cause ("" when it has none to give).
  std::optional<std::string> (*shows)(const HintContext& c);
  // The hint: {word} is the word shows() gave, {names} the names near, {fallback} the
  // message's own hint.
  std::string_view text;
};

// The whole table.
std::span<const Hint> hints();

// The hint of the first row whose cause the context shows; nothing when none does.
std::optional<std::string> hintfor(const HintContext& c);

// The names among `scope` near `name`: within an edit distance of 1 for a name of up to 4
// characters, 2 for a longer one (a swap of two neighbours counts one), or differing in case
// only; at most three, nearest first (a difference of case nearest), and never name itself.
std::vector<std::string> nearnames(std::string_view name, const std::vector<std::string>& scope);

// "'area'", "'area' or 'areas'", "'a', 'b' or 'c'".
std::string alternatives(const std::vector<std::string>& names);

}  // namespace toolchain
