// The code generator: walks a syntax tree and writes its assembly text through emit.
// Locals live in registers r1..r<nlocals>, temporaries above them up to r19; every
// function saves the registers it uses in a frame above fp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int maxTemp = 19;          // the highest register newreg hands out
inline constexpr int maxFrameLocals = 26;   // locals above r26 would take rads, retval, sp, fp
inline constexpr int retvalReg = 28;        // a call's value
inline constexpr int firstLabel = 101;      // labels are numbered from here for the whole run
inline constexpr int commentWidth = 198;    // the longest line the assembler reads whole
inline constexpr int genexDepthLimit = 4000;  // genex nesting: only macro expansion gets near it

// Writes the code of a tree and gives the register that holds its value, 0 for none.
// The driver calls it once for every function, with the function's tkFUN tree.
int genex(int tree);

// A character string's text as print writes it: \n, \t and \ddd decoded, cut at the
// first zero character.
std::string unescape(std::string_view text);

void resetcodegen();
