// The code generator: walks a syntax tree and writes its assembly text through emit.
#pragma once

// Writes the code of a tree and gives the register that holds its value, 0 for none.
// The driver calls it once for every function, with the function's tkFUN tree.
int genex(int tree);

void resetcodegen();
