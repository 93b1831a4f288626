// Everything one assembly run keeps: the token reader's position, the symbol table and the
// fix-ups, the code records, the data list and the counters of the passes. All of it lives
// in the one AsmState `as`, which asmreset puts back into its start state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "outblock.hpp"

namespace vornax {

// ---------------------------------------------------------------- sizes

inline constexpr std::size_t pieceMax = 199;              // characters the reader takes at a time
inline constexpr std::size_t nameMax = 31;                // characters of a name in the table
inline constexpr std::size_t tableSize = 997;             // slots of the symbol table
inline constexpr std::size_t tableLimit = tableSize / 2;  // slots that may be taken, predefined names included
inline constexpr std::int32_t codeSize = 5000;            // code records, addresses 0..codeSize-1
inline constexpr std::size_t dataMax = 1000;              // places in the data list: its words and its end

// A fix-up is only ever kept for an imm field, one per instruction; the instruction that
// fails in a register position after a fix-up of its own leaves one more.
inline constexpr std::size_t fixupMax = codeSize + 1;

// The one mark of a symbol without a value.
inline constexpr std::int32_t NOVALUE = std::numeric_limits<std::int32_t>::min();

// What kind of name a slot holds, and what evaloperand found.
enum Tag : std::int32_t {
  tagName = 'n',    // a program's own name; as an operand result: a name with a value
  tagPredef = 'p',  // a predefined mnemonic or register
  tagNumber = 'o',  // operand result: a number written in the text
  tagUndef = 'u',   // operand result: a name without a value, a fix-up recorded
};

// ---------------------------------------------------------------- records

// A piece of at most one line: a line as read, or a token.
struct Text {
  std::array<char, pieceMax> buf{};
  std::size_t len = 0;

  std::string_view view() const { return {buf.data(), len}; }
};

// One slot of the symbol table. A free slot has an empty name. No member initializers:
// the table starts zeroed with `as` (see AsmState).
struct AsmSymbol {
  std::array<char, nameMax> name;
  std::size_t namelen;
  std::int32_t value;
  std::int32_t tag;

  std::string_view view() const { return {name.data(), namelen}; }
};

// A forward reference: the imm field of the instruction at addr receives the slot's value.
struct FixUp {
  std::int32_t addr;
  std::size_t slot;
};

// One instruction word: the machine operation and its three fields.
struct AsmInstr {
  std::int32_t op;
  std::int32_t r1;
  std::int32_t r2;
  std::int32_t imm;
};

// ---------------------------------------------------------------- run state

// The tables carry no member initializers: `as` has static storage and so starts zeroed,
// and AsmState{} zeroes them as well, while a start-up that initialized them would write
// (and fault in) every page of them before the run needs any.
struct AsmState {
  std::FILE* out = nullptr;      // output sink: messages
  std::FILE* input = nullptr;    // the assembly text
  std::FILE* listing = nullptr;  // the listing, written in pass 1
  OutBlock listblock;            // listing lines not yet written to the file
  std::string_view message;      // the message that ended the run, as the assembler passed it

  // Token reader.
  Text linecopy;  // the piece most recently read, exactly as read
  std::size_t linepos = 0;
  int lineno = 0;  // pieces read, which messages count in
  Text curtoken;

  // Symbol table and fix-ups. Each name lies in the first slot free from its home slot on;
  // which slot that is never shows in the output (see symtab.hpp).
  std::array<AsmSymbol, tableSize> table;
  std::size_t taken = 0;
  std::array<FixUp, fixupMax> fixups;
  std::size_t nfixups = 0;
  std::vector<std::size_t> labels;  // the slots of the code section's labels, in the text's order

  // Passes.
  int pass = 0;
  std::int32_t loc = 0;
  std::int32_t codestart = 0;
  std::int32_t datastart = 0;
  std::int32_t dataloc = 0;
  std::array<AsmInstr, codeSize> code;
  std::array<std::int32_t, codeSize> codepiece;  // the piece that holds each instruction's mnemonic
  std::vector<int> listpieces;  // the piece each listing line lists, for the toolchain
  // The data words as read, from datastart up to dataloc: a number, or the value of the
  // name written (NOVALUE if it has none, which pass 2 reports).
  std::array<std::int32_t, dataMax> data;
  std::size_t datacount() const { return static_cast<std::size_t>(dataloc - datastart); }

  // Output file names.
  std::string objname;
  std::string lisname;
  std::string listtemp;  // the file the listing is written into, renamed to lisname at the end
};

extern AsmState as;

// The code record at addr, an address the passes have checked to lie in 0..codeSize-1.
inline AsmInstr& coderecord(std::int32_t addr) { return as.code[static_cast<std::size_t>(addr)]; }

// Puts the whole run state back into its start state, with out as the output sink. Files
// are not closed here: whoever opened them closes them.
void asmreset(std::FILE* out);

}  // namespace vornax
