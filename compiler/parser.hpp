// The recursive-descent parser over the filtered token stream: top-level declarations,
// statements, and expressions by operator precedence. Trees are built on the parser
// stack; each finished function or macro tree is stored in its symbol.
#pragma once

#include <array>
#include <string_view>

#include "lexer.hpp"

namespace compiler {

inline constexpr int pstackSize = 2000;   // entries 1..1999
inline constexpr int sstackSize = 50;     // names
inline constexpr int sslotSize = 80;      // characters of a name slot, NUL included
inline constexpr int opstackSize = 100;   // entries 1..99
inline constexpr int listMarker = 1;      // opens a list of arguments or statements on pstack

// The binding strength of the binary operators; tkBOTTOM stops every reduction.
struct Priority {
  TokenCode code;
  int level;
};
inline constexpr std::array<Priority, 16> priorities = {{
    {tkBOTTOM, 0},
    {tkSTAR, 40},
    {tkSLASH, 40},
    {tkPERCENT, 40},
    {tkPLUS, 30},
    {tkMINUS, 30},
    {tkSHL, 25},
    {tkSHR, 25},
    {tkEQEQ, 20},
    {tkNE, 20},
    {tkLT, 20},
    {tkLE, 20},
    {tkGT, 20},
    {tkGE, 20},
    {tkANDAND, 10},
    {tkOROR, 10},
}};

// Parses the whole source; true if it stopped at the end of the input.
bool program();

void resetparser();

}  // namespace compiler
