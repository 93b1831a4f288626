// The words of the two languages a program is written in, as the compiler and the assembler
// know them: the source language's keywords, the assembly's mnemonics with the operands each
// reads, its section directives and the register names. The studio's colours, the editor's
// grammars, completion and the checks read them here, never from a list of their own.
#pragma once

#include <string>
#include <vector>

namespace toolchain {

// The source language's keywords, as written ("if", "while", ...).
const std::vector<std::string>& keywords();

// The keywords whose statement is a block's header: a line of one of them, with nothing
// after its condition, opens a block on the lines below it (as a function's header does).
const std::vector<std::string>& blockkeywords();

// What an operand of a mnemonic is.
enum class Operand {
  reg,       // a register: r0..r31 or an alias
  address,   // an address (a label, a name, a number)
  constant,  // # and a constant
  memory,    // an address, @D P (P + D) or +P Q (P + Q)
  source,    // # and a constant, or a register
};

struct MnemonicWords {
  std::string name;  // in lower case, as compiled programs write it
  std::vector<Operand> operands;
  bool statement = true;  // false for nop, a name that no statement may use
  // The machine operations its forms write: with a register or an address operand, with
  // "#K", with "@D P", with "+P Q" (those it has).
  std::vector<int> opcodes;
};

// The assembly's mnemonics in the assembler's order.
const std::vector<MnemonicWords>& mnemonicwords();

// The section directives in the order a text holds them, in lower case (".symbol", ...).
const std::vector<std::string>& sections();

// The word an operand's kind is shown by ("register", "address", ...).
std::string operandword(Operand o);

}  // namespace toolchain
