// The code generator: walks a syntax tree and writes its assembly text through emit.
// Locals live in registers r1..r<nlocals>, temporaries above them up to r19; every
// function saves the registers it uses in a frame above fp.
#pragma once

#include <string>
#include <string_view>

namespace compiler {

// Writes the code of a tree and gives the register that holds its value, 0 for none.
// The driver calls it once for every function, with the function's tkFUN tree.
int genex(int tree);

// A string literal's text as print writes it: \n, \t and \ddd decoded, cut at the
// first zero character.
std::string unescape(std::string_view text);

void resetcodegen();

}  // namespace compiler
