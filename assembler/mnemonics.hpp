// The predefined mnemonics: their names, their values as predefined names, the operands
// each statement reads and the machine operations it is written as. A statement's first
// token is looked up in the symbol table and its value (not its name) selects the row, so
// a register name whose number equals a mnemonic's value acts as that mnemonic (R1 as LD,
// R6 as JMP).
#pragma once

#include <array>
#include <string_view>

#include "isa.hpp"

namespace vornax {

// The section directives, in the order a text holds them, as the reader gives them (upper case).
inline constexpr std::string_view secSymbol = ".SYMBOL";
inline constexpr std::string_view secCode = ".CODE";
inline constexpr std::string_view secData = ".DATA";
inline constexpr std::string_view secEnd = ".END";
inline constexpr std::array<std::string_view, 4> sections = {secSymbol, secCode, secData, secEnd};

// The values of the two mnemonics that are no machine operation of their own.
inline constexpr int stJMP = 6;   // JMP A, written as jf r0 A
inline constexpr int stMOV = 76;  // MOV R S, written as ori R r0 K or as or R r0 Q

// The operand readers of pass 1.
enum Reader : int {
  rdNone,
  rdR1,     // a register into r1
  rdR2,     // a register into r2
  rdAds,    // an address into imm
  rdConst,  // "#" and a constant into imm
  rdMem,    // "@D P": D into imm, P into r2; "+P Q": P into r2, Q into imm; or an address into imm
  rdSrc,    // "#" and a constant into imm, or a register into imm
};

// The mark of an operand shape that a statement does not have.
inline constexpr isa::Opcode opNone = isa::opNOP;

// One predefined mnemonic. A statement writes op, or the operation of the operand shape
// it meets; the fields no operand fills are written as 0. NOP has no operation: it is a
// name, but no statement ("undefine op").
struct Mnemonic {
  std::string_view name;
  int value;                       // its value as a predefined name
  std::array<Reader, 3> operands;  // read in this order, up to the first rdNone
  isa::Opcode op = opNone;         // the operation with a register or an address operand
  isa::Opcode immop = opNone;      // with "#K" in rdSrc's place
  isa::Opcode dispop = opNone;     // with "@D P" in rdMem's place
  isa::Opcode indexop = opNone;    // with "+P Q" in rdMem's place
};

// Preloaded in this order, which decides the slots where home slots collide.
// clang-format off
inline constexpr std::array<Mnemonic, 28> mnemonics = {{
    // name  value        operands                 op          #K          @D P        +P Q
    {"NOP",  isa::opNOP,  {rdNone, rdNone, rdNone}},
    {"LD",   isa::opLD,   {rdR1, rdMem, rdNone},   isa::opLD,  opNone,     isa::opLDD, isa::opLDX},
    {"ST",   isa::opST,   {rdR1, rdMem, rdNone},   isa::opST,  opNone,     isa::opSTD, isa::opSTX},
    {"MOV",  stMOV,       {rdR1, rdSrc, rdNone},   isa::opOR,  isa::opORI},
    {"JMP",  stJMP,       {rdAds, rdNone, rdNone}, isa::opJF},
    {"JAL",  isa::opJAL,  {rdR1, rdAds, rdNone},   isa::opJAL},
    {"RET",  isa::opRET,  {rdR1, rdNone, rdNone},  isa::opRET},
    {"JT",   isa::opJT,   {rdR1, rdAds, rdNone},   isa::opJT},
    {"JF",   isa::opJF,   {rdR1, rdAds, rdNone},   isa::opJF},
    {"ADD",  isa::opADD,  {rdR1, rdR2, rdSrc},     isa::opADD, isa::opADDI},
    {"SUB",  isa::opSUB,  {rdR1, rdR2, rdSrc},     isa::opSUB, isa::opSUBI},
    {"MUL",  isa::opMUL,  {rdR1, rdR2, rdSrc},     isa::opMUL, isa::opMULI},
    {"DIV",  isa::opDIV,  {rdR1, rdR2, rdSrc},     isa::opDIV, isa::opDIVI},
    {"AND",  isa::opAND,  {rdR1, rdR2, rdSrc},     isa::opAND, isa::opANDI},
    {"OR",   isa::opOR,   {rdR1, rdR2, rdSrc},     isa::opOR,  isa::opORI},
    {"XOR",  isa::opXOR,  {rdR1, rdR2, rdSrc},     isa::opXOR, isa::opXORI},
    {"EQ",   isa::opEQ,   {rdR1, rdR2, rdSrc},     isa::opEQ,  isa::opEQI},
    {"NE",   isa::opNE,   {rdR1, rdR2, rdSrc},     isa::opNE,  isa::opNEI},
    {"LT",   isa::opLT,   {rdR1, rdR2, rdSrc},     isa::opLT,  isa::opLTI},
    {"LE",   isa::opLE,   {rdR1, rdR2, rdSrc},     isa::opLE,  isa::opLEI},
    {"GT",   isa::opGT,   {rdR1, rdR2, rdSrc},     isa::opGT,  isa::opGTI},
    {"GE",   isa::opGE,   {rdR1, rdR2, rdSrc},     isa::opGE,  isa::opGEI},
    {"SHL",  isa::opSHL,  {rdR1, rdR2, rdSrc},     isa::opSHL, isa::opSHLI},
    {"SHR",  isa::opSHR,  {rdR1, rdR2, rdSrc},     isa::opSHR, isa::opSHRI},
    {"MOD",  isa::opMOD,  {rdR1, rdR2, rdSrc},     isa::opMOD, isa::opMODI},
    {"TRAP", isa::opTRAP, {rdR1, rdConst, rdNone}, isa::opTRAP},
    {"PUSH", isa::opPUSH, {rdR1, rdR2, rdNone},    isa::opPUSH},
    {"POP",  isa::opPOP,  {rdR1, rdR2, rdNone},    isa::opPOP},
}};
// clang-format on

// The shape (isa::Shape) of the operation a statement writes when its last operand is rd.
constexpr isa::Shape shapeafter(Reader rd) {
  switch (rd) {
    case rdR1: return isa::shR;
    case rdR2: return isa::shRR;
    case rdAds: return isa::shRA;
    case rdConst: return isa::shRK;
    case rdMem: return isa::shRA;   // the absolute address; "@D P" is shRRK, "+P Q" shRRR
    case rdSrc: return isa::shRRR;  // the register; "#K" is shRRK
    case rdNone: break;
  }
  return isa::shNONE;
}

// Every operation a statement writes has the fields its operands fill.
constexpr bool shapesfit(const Mnemonic& m) {
  const Reader last = m.operands[2] != rdNone ? m.operands[2] : m.operands[1] != rdNone ? m.operands[1] : m.operands[0];
  const bool src = last == rdSrc;
  const bool mem = last == rdMem;
  return isa::opinfo(m.op).shape == shapeafter(last) &&
         (src ? isa::opinfo(m.immop).shape == isa::shRRK : m.immop == opNone) &&
         (mem ? isa::opinfo(m.dispop).shape == isa::shRRK : m.dispop == opNone) &&
         (mem ? isa::opinfo(m.indexop).shape == isa::shRRR : m.indexop == opNone);
}
static_assert([] {
  for (const Mnemonic& m : mnemonics) {
    if (m.op != opNone && !shapesfit(m)) return false;
  }
  return true;
}());

// The statements by the values of their names, worked out from the table above when the
// assembler is compiled: a statement's first token costs one index, not a scan.
inline constexpr int statementValues = 128;  // above every mnemonic's value
inline constexpr std::array<const Mnemonic*, statementValues> statements = [] {
  std::array<const Mnemonic*, statementValues> byvalue{};
  std::array<bool, statementValues> seen{};  // the first row of a value decides, as NOP's does
  for (const Mnemonic& m : mnemonics) {
    const auto v = static_cast<std::size_t>(m.value);
    if (!seen[v] && m.op != opNone) byvalue[v] = &m;
    seen[v] = true;
  }
  return byvalue;
}();
static_assert([] {
  for (const Mnemonic& m : mnemonics) {
    if (m.value < 0 || m.value >= statementValues) return false;
  }
  return true;
}());

// The statement that a predefined name's value selects, if any.
constexpr const Mnemonic* statementof(int value) {
  return value >= 0 && value < statementValues ? statements[static_cast<std::size_t>(value)] : nullptr;
}

}  // namespace vornax
