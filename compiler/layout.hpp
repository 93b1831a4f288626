// The layout filter between the lexer and the parser: a line end becomes tkSEMI, a deeper
// indentation tkLBRACE, and each closed indentation level tkRBRACE.
#pragma once

namespace compiler {

// Takes the first token's column, read by startsource, as the bottom level.
void startlayout();
// Makes the next token of the filtered stream the current token.
void nexttoken();

// Whether the current token is one the filter made of a line end or an indentation (not one
// written in the source): an error found at it belongs at the end of the line before.
bool layouttoken();

void resetlayout();

}  // namespace compiler
