// The disassembler: the assembly text of one instruction word, as the machine's trace shows
// each word it executes, and the assembly text of a whole object file, which vornax
// assembles back into the same file byte for byte whenever vornax wrote the file.
//
// The text of a whole object file:
//
//   .symbol                          an empty symbol section: registers are r0..r31
//   .code 100
//     mov r1 #5                 ; 100    one statement per code word, its address last
//   :L101                       ; 101    a label where a jump or call lands
//     jmp L101                  ; 101
//   .data 5000
//     7                         ; 5000   one data word per line, always a number
//     101                       ; 5001
//   .end
//
// - Every number is the object file's own: an immediate written as 70000 stays 70000,
//   though the machine would load its low 16 bits.
// - The targets of jal, jt, jf and jmp (jf on r0) that lie on an instruction of the code
//   section, or just after its last one, get labels L<address>, lowest addresses first,
//   as long as vornax's 438 names of a program's own last; further targets, and every
//   other address, stay numbers.
// - Each statement is the form vornax reads back into exactly those numbers: ld/st with an
//   absolute address, @D P or +P Q; mov R #K for ori on r0, mov R Q for or on r0; jmp;
//   the register and the # forms of the operations (mod included, which vornax writes
//   though the machine has no such operation); ret, trap, push, pop.
// - A code word that no statement form writes (an undefined opcode, a field its operation
//   leaves 0 that is not 0, a register field or register operand outside 0..31) gets a
//   stand-in that keeps every later address: the word as vornsim loads it, without the
//   fields its operation ignores, when some form writes that; otherwise mod r0 r0 r0, which
//   vornsim refuses to execute as it refuses the undefined opcodes. The line's comment
//   gives the file's four numbers and why they have no statement.
// - An empty section whose start vornax refuses is written at the start compiled programs
//   use (100, 5000), with the file's start in its comment: it loads nothing either way.
// - What else vornax cannot write stays as it is, and a comment above .symbol says that
//   vornax refuses the text: code past address 4999, more than 999 data words, the data
//   word -2147483648 (vornax's mark of a name without a value).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "isa.hpp"

namespace toolchain {

// The text of one instruction word from its fields as isa::decode gives them: the
// statement vornax reads back into that word (addresses as numbers, registers as r0..r31),
// or for a word no statement form writes a comment that says why, such as
// "; word 0 has no instruction (opcode 0)".
std::string instructiontext(const isa::Fields& f);

// A code word of the file as the text shows it.
struct CodeStatement {
  std::int32_t word = 0;  // the word vornsim loads from the file's numbers
  std::string text;       // its statement, jump targets by label; "" for a word no form writes
  int line = 0;           // its line in the text, from 1
};


// A whole object file disassembled: the assembly text, or vornsim's refusal.
struct Disassembly {
  std::string text;   // the assembly text; empty when the file was refused
  std::string error;  // "not vorn object" or "bad object file" as vornsim prints it; else empty
  std::int32_t codestart = 0;
  std::vector<CodeStatement> code;  // the code section's words, from codestart on
};

// Disassembles the text of an object file. It refuses exactly the files vornsim refuses, by
// running vornsim's own loader on it, into a machine of its own.
Disassembly disassemble(std::string_view object);

}  // namespace toolchain
