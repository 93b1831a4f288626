// The recursive-descent parser over the filtered token stream: top-level declarations,
// statements, and expressions by operator precedence. Trees are built on the parser
// stack; each finished function or macro tree is stored in its symbol.
#pragma once

namespace compiler {

// Parses the whole source; true if it stopped at the end of the input.
bool program();

void resetparser();

}  // namespace compiler
