// The code generator: walks a syntax tree and writes its assembly text line by line.
// Locals live in registers r1..r<nlocals>, temporaries above them up to r19; every
// function saves the registers it uses in a frame above fp.
#pragma once

namespace compiler {

// Writes the code of a tree and gives the register that holds its value, 0 for none.
// The driver calls it once for every function, with the function's tkFUN tree.
int genex(int tree);

void resetcodegen();

}  // namespace compiler
