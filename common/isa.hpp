// The vorn processor's instruction set: opcode numbers and names, the layout of an
// instruction word, the machine's memory size and the trap numbers. The assembler
// encodes into these numbers and the simulator decodes from them; nothing here is
// written anywhere else.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace isa {

// ---------------------------------------------------------------- machine sizes

inline constexpr int memSize = 20000;  // words of memory, addresses 0..memSize-1
inline constexpr int regCount = 32;    // registers per core; register 0 reads 0
inline constexpr int coreCount = 2;

// ---------------------------------------------------------------- opcodes

// Opcode numbers. Numbers without an enumerator (5, 6, 26..31, 54..63) are undefined.
enum Opcode : int {
  opNOP = 0,  // named, but undefined: an all-zero word is not executed
  opLD = 1,
  opLDD = 2,
  opST = 3,
  opSTD = 4,
  opJAL = 7,
  opJT = 8,
  opJF = 9,
  opADDI = 10,
  opSUBI = 11,
  opMULI = 12,
  opDIVI = 13,
  opANDI = 14,
  opORI = 15,
  opXORI = 16,
  opEQI = 17,
  opNEI = 18,
  opLTI = 19,
  opLEI = 20,
  opGTI = 21,
  opGEI = 22,
  opSHLI = 23,
  opSHRI = 24,
  opMODI = 25,  // named, but undefined
  opADD = 32,
  opSUB = 33,
  opMUL = 34,
  opDIV = 35,
  opAND = 36,
  opOR = 37,
  opXOR = 38,
  opEQ = 39,
  opNE = 40,
  opLT = 41,
  opLE = 42,
  opGT = 43,
  opGE = 44,
  opSHL = 45,
  opSHR = 46,
  opMOD = 47,  // named, but undefined
  opLDX = 48,
  opSTX = 49,
  opRET = 50,
  opTRAP = 51,
  opPUSH = 52,
  opPOP = 53,
};

inline constexpr int opcodeCount = 64;

// The immediate operations addi..modi are the register operations add..mod, 22 lower;
// ldd and std are ld and st plus one.
inline constexpr int immOffset = opADD - opADDI;
inline constexpr int dispOffset = opLDD - opLD;
static_assert(opMOD - opMODI == immOffset && opSTD - opST == dispOffset);

// What the fields of a word mean for an opcode, as a disassembler shows them.
enum Shape : std::uint8_t {
  shNONE,  // no instruction form writes this number
  shRA,    // r1, imm as an absolute address:      ld st jal jt jf
  shRRK,   // r1, r2, imm as constant/displacement: ldd std addi..modi
  shRRR,   // r1, r2, imm as the third register r3: add..mod ldx stx
  shR,     // r1 only:                              ret
  shRK,    // r1, imm as the trap number:           trap
  shRR,    // r1 the stack register, r2 the data:   push pop
};

// A row takes the name and one word more (24 bytes on a 64-bit machine), so that the decoder
// finds it with one address computation for every instruction it executes (the order of the
// fields keeps it so).
struct OpcodeInfo {
  std::string_view name;  // "" where the number has no name
  std::uint8_t number;
  bool defined;  // false: executing it is the "undefine op" error
  Shape shape;
};
static_assert(sizeof(OpcodeInfo) == sizeof(std::string_view) + alignof(std::string_view));

// The opcode table, one row per opcode number in rising order.
// clang-format off
inline constexpr std::array<OpcodeInfo, opcodeCount> opcodes = {{
    // name    number    defined shape
    {"nop",    opNOP,    false, shNONE},
    {"ld",     opLD,     true, shRA},
    {"ldd",    opLDD,    true, shRRK},
    {"st",     opST,     true, shRA},
    {"std",    opSTD,    true, shRRK},
    {"ud",     5,        false, shNONE},
    {"ud",     6,        false, shNONE},
    {"jal",    opJAL,    true, shRA},
    {"jt",     opJT,     true, shRA},
    {"jf",     opJF,     true, shRA},
    {"addi",   opADDI,   true, shRRK},
    {"subi",   opSUBI,   true, shRRK},
    {"muli",   opMULI,   true, shRRK},
    {"divi",   opDIVI,   true, shRRK},
    {"andi",   opANDI,   true, shRRK},
    {"ori",    opORI,    true, shRRK},
    {"xori",   opXORI,   true, shRRK},
    {"eqi",    opEQI,    true, shRRK},
    {"nei",    opNEI,    true, shRRK},
    {"lti",    opLTI,    true, shRRK},
    {"lei",    opLEI,    true, shRRK},
    {"gti",    opGTI,    true, shRRK},
    {"gei",    opGEI,    true, shRRK},
    {"shli",   opSHLI,   true, shRRK},
    {"shri",   opSHRI,   true, shRRK},
    {"modi",   opMODI,   false, shRRK},   // the assembler writes it for MOD R P #K
    {"ud",     26,       false, shNONE},
    {"ud",     27,       false, shNONE},
    {"ud",     28,       false, shNONE},
    {"ud",     29,       false, shNONE},
    {"ud",     30,       false, shNONE},
    {"ud",     31,       false, shNONE},
    {"add",    opADD,    true, shRRR},
    {"sub",    opSUB,    true, shRRR},
    {"mul",    opMUL,    true, shRRR},
    {"div",    opDIV,    true, shRRR},
    {"and",    opAND,    true, shRRR},
    {"or",     opOR,     true, shRRR},
    {"xor",    opXOR,    true, shRRR},
    {"eq",     opEQ,     true, shRRR},
    {"ne",     opNE,     true, shRRR},
    {"lt",     opLT,     true, shRRR},
    {"le",     opLE,     true, shRRR},
    {"gt",     opGT,     true, shRRR},
    {"ge",     opGE,     true, shRRR},
    {"shl",    opSHL,    true, shRRR},
    {"shr",    opSHR,    true, shRRR},
    {"mod",    opMOD,    false, shRRR},   // the assembler writes it for MOD R P Q
    {"ldx",    opLDX,    true, shRRR},
    {"stx",    opSTX,    true, shRRR},
    {"ret",    opRET,    true, shR},
    {"trap",   opTRAP,   true, shRK},
    {"push",   opPUSH,   true, shRR},
    {"pop",    opPOP,    true, shRR},
    {"",       54,       false, shNONE},
    {"",       55,       false, shNONE},
    {"",       56,       false, shNONE},
    {"",       57,       false, shNONE},
    {"",       58,       false, shNONE},
    {"",       59,       false, shNONE},
    {"",       60,       false, shNONE},
    {"",       61,       false, shNONE},
    {"",       62,       false, shNONE},
    {"",       63,       false, shNONE},
}};
// clang-format on
static_assert([] {
  for (std::size_t i = 0; i < opcodes.size(); ++i) {
    if (opcodes[i].number != static_cast<int>(i)) return false;
  }
  return true;
}());

// ---------------------------------------------------------------- instruction word

// Bits 31-26 op, 25-21 r1, 20-16 r2, 15-0 imm (two's complement).
inline constexpr unsigned opShift = 26;
inline constexpr unsigned r1Shift = 21;
inline constexpr unsigned r2Shift = 16;
inline constexpr std::uint32_t opMask = 0x3F;
inline constexpr std::uint32_t regMask = 0x1F;
inline constexpr std::uint32_t immMask = 0xFFFF;

// The row of an opcode number, 0..63 (what decode gives for a word's op field).
constexpr const OpcodeInfo& opinfo(int op) { return opcodes[static_cast<std::size_t>(op)]; }
inline constexpr std::int32_t immMin = -32768;  // the range an imm survives unchanged
inline constexpr std::int32_t immMax = 32767;

struct Fields {
  int op;   // 0..63
  int r1;   // 0..31
  int r2;   // 0..31
  int imm;  // -32768..32767
};

// Packs four fields into a word. op, r1 and r2 are shifted as they stand (a value beyond
// its width runs into the field to its left, and bits above 31 are lost); imm keeps its
// low 16 bits.
constexpr std::int32_t encode(std::int32_t op, std::int32_t r1, std::int32_t r2, std::int32_t imm) {
  const std::uint32_t word = (static_cast<std::uint32_t>(op) << opShift) | (static_cast<std::uint32_t>(r1) << r1Shift) |
                             (static_cast<std::uint32_t>(r2) << r2Shift) | (static_cast<std::uint32_t>(imm) & immMask);
  return static_cast<std::int32_t>(word);
}

// Splits a word into its fields, imm sign-extended.
constexpr Fields decode(std::int32_t word) {
  const auto w = static_cast<std::uint32_t>(word);
  return Fields{static_cast<int>(w >> opShift), static_cast<int>((w >> r1Shift) & regMask),
                static_cast<int>((w >> r2Shift) & regMask), static_cast<int>(static_cast<std::int16_t>(w & immMask))};
}

// ---------------------------------------------------------------- system traps

enum Trap : int {
  trapSTOP = 0,        // stop the executing core, print its stop line
  trapPRINTNUM = 1,    // print the argument as a signed decimal number
  trapPRINTCHAR = 2,   // print the low 8 bits of the argument as one byte
  trapPRINTSTR = 3,    // print the zero-ended string of words at the argument
  trapALLOC = 14,      // register 27 <- heap block of argument words, or 0
  trapSTARTCORE = 15,  // start (or restart) core 1 at mem[coreOneStart]
};

inline constexpr int trapLast = 15;        // numbers above (or negative) do nothing
inline constexpr int coreZeroStart = 100;  // core 0 always starts here
inline constexpr int coreOneStart = 20;    // the word that holds core 1's start address
inline constexpr std::int32_t heapStart = 15000;
inline constexpr std::int32_t heapLimit = 19999;  // heapptr + n may not pass this

// ---------------------------------------------------------------- registers by role

// The calling convention of compiled programs; the machine itself gives a role only to
// register 0 (reads 0) and register 27 (trap 14's result).
inline constexpr int regRADS = 27;              // return address of a call
inline constexpr int regRETVAL = 28;            // value returned by a function
inline constexpr int regSP = 29;                // argument stack pointer
inline constexpr int regFP = 30;                // frame pointer
inline constexpr int regINTRET = 31;            // return address of the function named interrupt
inline constexpr int allocResultReg = regRADS;  // trap 14 writes its result here

// The aliases compiled programs declare, in the order their header lists them.
struct RegisterAlias {
  std::string_view name;
  int number;
};
// clang-format off
inline constexpr std::array<RegisterAlias, 4> aliases = {{
    {"fp", regFP},
    {"sp", regSP},
    {"retval", regRETVAL},
    {"rads", regRADS},
}};
// clang-format on

// ---------------------------------------------------------------- memory map of compiled programs

inline constexpr int codeStart = coreZeroStart;    // compiled code starts where core 0 does
inline constexpr std::int32_t dataStart = 5000;    // the first global variable
inline constexpr std::int32_t stackStart = 10000;  // sp at the start; globals end below it
inline constexpr std::int32_t frameStart = 10500;  // fp at the start; frames grow upward

// The first number of every object file.
inline constexpr std::int32_t objMagic = 586417;

}  // namespace isa
