// The layout filter between the lexer and the parser: a line end becomes tkSEMI, a deeper
// indentation tkLBRACE, and each closed indentation level tkRBRACE.
#pragma once

#include <array>

namespace compiler {

inline constexpr int indentSize = 100;  // slot 0 and 99 levels

// The filter's state.
enum LayoutState : int {
  lsNORMAL,   // tokens come from the lexer
  lsPENDING,  // a layout token went out; the held token follows
  lsDEDENT,   // closing levels down to the held token's column
  lsEND,      // closing the levels left open at the end of input
};

// Takes the first token's column, read by startsource, as the bottom level.
void startlayout();
// Makes the next token of the filtered stream the current token.
void nexttoken();

void resetlayout();

}  // namespace compiler
