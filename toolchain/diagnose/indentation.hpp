// The source's lines as compile's reader and layout filter take them: each piece of a line
// (a line longer than 997 characters is read as several) with the column of its first token,
// a tab counting one column like a blank. Read again from the text, whatever compile made of
// it, so that a mistake of indentation is named at its own line and in its own words: a line
// deeper than a line that opens no block, a line that matches no open block, an else apart
// from its if, a block left empty, tabs mixed with blanks, and a line that compile cuts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "build/record.hpp"

namespace toolchain {

enum class Indent {
  deeper,     // deeper than the line before, which opens no block: compile stops there
  nomatch,    // back to a column at which no open block stands
  elseapart,  // else at another column than its if
  emptybody,  // an if, while or else with nothing indented under it
  mixed,      // tabs and blanks mixed, within the line or with the line above
  tab,        // a tab in the indentation, which compile counts as one column
  longline,   // a line past 997 characters: compile reads the rest as a line of its own
};

struct IndentFinding {
  Indent kind;
  Place place;    // the line's first character after its indentation (the cut, for a long line)
  int piece = 0;  // the same line as compile numbers it, in pieces
  std::string message;
  std::string hint;
};

// Every finding of the text, in the order of its lines; pieces are the text's as compile's
// reader cuts it (Compiled::pieces).
std::vector<IndentFinding> indentation(std::string_view text, const std::vector<PieceStart>& pieces);

}  // namespace toolchain
