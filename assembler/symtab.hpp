// The symbol table: 997 slots of names in upper case, probed linearly from the name's home
// slot, at most 498 taken; the 60 predefined names; operand values; forward-reference
// fix-ups filled in before the object file is written.
//
// Which slot a name takes never shows: the listing, the object file and the messages are
// made of names, values and addresses, fix-ups are filled and reported in the order they
// were made, and the limit counts the slots taken, not where they lie. So the home slot
// need not be the sum of the name's characters, which crowds names such as L101, L102 into
// long runs that every search of them walks; a hash that spreads names keeps probes short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asmstate.hpp"

namespace vornax {

// The home slot of a name: its FNV-1a hash, modulo 997.
std::size_t asmhash(std::string_view name);

// The slot of a name, entering it (tag tagName, no value) if it is new: "empty name", "name
// too long", or "too many symbols" when the table has no more room.
std::size_t asmfind(std::string_view name);

// The symbol of a name, or nullptr; never enters it.
const AsmSymbol* asmlookup(std::string_view name);

// Gives the symbol in slot its value and tag.
void asmdefine(std::size_t slot, std::int32_t value, std::int32_t tag);

// Enters the mnemonics, then R0..R31, as predefined names.
void preload();

struct OperandValue {
  std::int32_t value;  // the number, the symbol's value, or 0 (tagUndef) until pass 2 fills it
  std::int32_t tag;    // tagNumber, tagName or tagUndef
};

// The value of an operand's text (without its "#", "@" or "+"). A name without a value
// leaves a fix-up for the instruction at loc.
OperandValue evaloperand(std::string_view text);

// Stores each fix-up's value in its instruction; the first name still without a value is
// printed, with a blank, before the error "undefine symbol".
void applyfixups();

}  // namespace vornax
