// The symbol table: 997 slots of names in upper case, probed linearly from the name's home
// slot, at most 498 taken; the 60 predefined names; operand values; forward-reference
// fix-ups filled in before the object file is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "asmstate.hpp"

namespace vornax {

// The home slot of a name: the sum of its characters as signed bytes, modulo 997.
int asmhash(std::string_view name);

// The slot of a name, entering it (tag tagName, no value) if it is new.
int asmfind(std::string_view name);

// The slot of a name, or -1; never enters it.
int asmlookup(std::string_view name);

void asmdefine(int slot, std::int32_t value, std::int32_t tag);

// Enters the mnemonics, then R0..R31, as predefined names.
void preload();

struct OperandValue {
  std::int32_t value;  // the number, the symbol's value, or (tagUndef) the symbol's slot
  std::int32_t tag;    // tagNumber, tagName or tagUndef
};

// The value of an operand's text (without its "#", "@" or "+"). A name without a value
// leaves a fix-up for the instruction at loc.
OperandValue evaloperand(std::string_view text);

void addfixup(std::int32_t addr, std::int32_t slot);

// Stores each fix-up's value in its instruction; the first name still without a value is
// printed, with a blank, before the error "undefine symbol".
void applyfixups();

}  // namespace vornax
