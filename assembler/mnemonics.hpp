// The predefined mnemonics: their names, their values as predefined names, and the
// operands that each statement form reads. A statement's first token is looked up in the
// symbol table and its value (not its name) selects the row, so a register name whose
// number equals a mnemonic's value acts as that mnemonic.
#pragma once

#include <array>
#include <string_view>

#include "isa.hpp"

namespace vornax {

// Statement codes that exist only inside the assembler; pass 2 maps them onto machine
// operations.
inline constexpr int stJMP = 6;                     // JMP A, written as jf on register 0
inline constexpr int stMOV = 76;                    // MOV R Q, written as or R r0 Q
inline constexpr int stMOVK = stMOV - isa::immOffset;  // MOV R #K, written as ori R r0 K

// The operand readers of pass 1.
enum Reader : int {
  rdNone,
  rdR1,     // a register into r1
  rdR2,     // a register into r2
  rdAds,    // an address into imm
  rdConst,  // "#" and a constant into imm
  rdMem,    // one of the three memory shapes
  rdSrc,    // "#" and a constant, or a register, into imm
};

struct Mnemonic {
  std::string_view name;
  int value;
  bool statement;  // false: predefined, but no statement form ("undefine op")
  std::array<Reader, 3> operands;
};

// Preloaded in this order; where home slots collide the order decides the slots.
inline constexpr std::array<Mnemonic, 28> mnemonics = {{
    // name   value          statement operands
    {"NOP", isa::opNOP, false, {rdNone, rdNone, rdNone}},
    {"LD", isa::opLD, true, {rdR1, rdMem, rdNone}},
    {"ST", isa::opST, true, {rdR1, rdMem, rdNone}},
    {"MOV", stMOV, true, {rdR1, rdSrc, rdNone}},
    {"JMP", stJMP, true, {rdAds, rdNone, rdNone}},
    {"JAL", isa::opJAL, true, {rdR1, rdAds, rdNone}},
    {"RET", isa::opRET, true, {rdR1, rdNone, rdNone}},
    {"JT", isa::opJT, true, {rdR1, rdAds, rdNone}},
    {"JF", isa::opJF, true, {rdR1, rdAds, rdNone}},
    {"ADD", isa::opADD, true, {rdR1, rdR2, rdSrc}},
    {"SUB", isa::opSUB, true, {rdR1, rdR2, rdSrc}},
    {"MUL", isa::opMUL, true, {rdR1, rdR2, rdSrc}},
    {"DIV", isa::opDIV, true, {rdR1, rdR2, rdSrc}},
    {"AND", isa::opAND, true, {rdR1, rdR2, rdSrc}},
    {"OR", isa::opOR, true, {rdR1, rdR2, rdSrc}},
    {"XOR", isa::opXOR, true, {rdR1, rdR2, rdSrc}},
    {"EQ", isa::opEQ, true, {rdR1, rdR2, rdSrc}},
    {"NE", isa::opNE, true, {rdR1, rdR2, rdSrc}},
    {"LT", isa::opLT, true, {rdR1, rdR2, rdSrc}},
    {"LE", isa::opLE, true, {rdR1, rdR2, rdSrc}},
    {"GT", isa::opGT, true, {rdR1, rdR2, rdSrc}},
    {"GE", isa::opGE, true, {rdR1, rdR2, rdSrc}},
    {"SHL", isa::opSHL, true, {rdR1, rdR2, rdSrc}},
    {"SHR", isa::opSHR, true, {rdR1, rdR2, rdSrc}},
    {"MOD", isa::opMOD, true, {rdR1, rdR2, rdSrc}},
    {"TRAP", isa::opTRAP, true, {rdR1, rdConst, rdNone}},
    {"PUSH", isa::opPUSH, true, {rdR1, rdR2, rdNone}},
    {"POP", isa::opPOP, true, {rdR1, rdR2, rdNone}},
}};

// The statement form that a predefined name's value selects, if any.
constexpr const Mnemonic* statementsearch(int value) {
  for (const Mnemonic& m : mnemonics) {
    if (m.value == value) return m.statement ? &m : nullptr;
  }
  return nullptr;
}

// The same, looked up by value: every mnemonic's value is below 128.
inline constexpr std::array<const Mnemonic*, 128> statements = [] {
  std::array<const Mnemonic*, 128> table{};
  for (int value = 0; value < 128; ++value) table[static_cast<std::size_t>(value)] = statementsearch(value);
  return table;
}();

constexpr const Mnemonic* statementof(int value) {
  return value >= 0 && value < 128 ? statements[static_cast<std::size_t>(value)] : nullptr;
}

}  // namespace vornax
