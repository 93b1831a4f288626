#include "passes.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "isa.hpp"
#include "listing.hpp"
#include "mnemonics.hpp"
#include "reader.hpp"
#include "symtab.hpp"

namespace vornax {

// ---------------------------------------------------------------- pass 1: operands

namespace {

// The current token.
std::string_view cur() { return as.curtoken.view(); }

// The operand text after a one-character prefix.
std::string_view rest() { return cur().substr(1); }

// True if the current token begins with c.
bool startswith(char c) { return as.curtoken.len > 0 && as.curtoken.buf[0] == c; }

// True if the current token begins with a character that no register or address may begin with.
bool prefixed() { return startswith(':') || startswith('@') || startswith('+') || startswith('#'); }

// The record of the instruction being read.
AsmInstr& record() { return coderecord(as.loc); }

// A value in a register position: it must have a value, and fit a register field.
std::int32_t registervalue(std::string_view text) {
  const OperandValue v = evaloperand(text);
  if (v.tag == tagUndef) asmerror(msgUndefineSymbol);
  if (v.value < 0 || v.value >= isa::regCount) asmerror(msgRegisterRange);
  return v.value;
}

// A register operand into field.
void regoperand(std::int32_t& field) {
  nexttoken();
  if (prefixed()) asmerror(msgExpectRegister);
  field = registervalue(cur());
}

// An address operand into imm; a name may be defined further down.
void adroperand() {
  nexttoken();
  if (prefixed()) asmerror(msgExpectAds);
  record().imm = evaloperand(cur()).value;
}

// A "#K" operand into imm.
void constoperand() {
  nexttoken();
  if (!startswith('#')) asmerror(msgExpectConstant);
  record().imm = evaloperand(rest()).value;
}

// "@D P" (displacement and base register), "+P Q" (two registers) or an absolute address,
// each with its own operation.
void memoperand(const Mnemonic& m) {
  nexttoken();
  AsmInstr& r = record();
  if (startswith('@')) {
    r.op = m.dispop;
    r.imm = evaloperand(rest()).value;
    regoperand(r.r2);
  } else if (startswith('+')) {
    r.op = m.indexop;
    r.r2 = registervalue(rest());
    regoperand(r.imm);
  } else {
    r.imm = evaloperand(cur()).value;
  }
}

// "#K" selects the immediate form of the operation; any other token is a register.
void srcoperand(const Mnemonic& m) {
  nexttoken();
  AsmInstr& r = record();
  if (startswith('#')) {
    r.op = m.immop;
    r.imm = evaloperand(rest()).value;
  } else {
    r.imm = registervalue(cur());
  }
}

// Reads a statement's operands in the order its row gives them.
void operands(const Mnemonic& m) {
  for (const Reader rd : m.operands) {
    switch (rd) {
      case rdNone: return;
      case rdR1: regoperand(record().r1); break;
      case rdR2: regoperand(record().r2); break;
      case rdAds: adroperand(); break;
      case rdConst: constoperand(); break;
      case rdMem: memoperand(m); break;
      case rdSrc: srcoperand(m); break;
    }
  }
}

// ---------------------------------------------------------------- pass 1: sections

// The definitions up to .code: each a name and its number.
void symbolsection() {
  nexttoken();
  while (cur() != secCode) {
    const std::size_t slot = asmfind(cur());
    if (as.table[slot].value != NOVALUE) asmerror(msgDuplicateSymbol);
    asmdefine(slot, getnumber(), tagName);
    nexttoken();
  }
}

// A label: its name gets the address of the next instruction.
void label() {
  const std::size_t slot = asmfind(rest());
  if (as.table[slot].value != NOVALUE) asmerror(msgDuplicateLabel);
  asmdefine(slot, as.loc, tagName);
  as.labels.push_back(slot);
}

// One statement: the value of its first token selects the mnemonic, whose operands fill a
// fresh record at loc.
void instruction() {
  const AsmSymbol* s = asmlookup(cur());
  if (s == nullptr || s->tag != tagPredef) asmerror(msgUndefinedOp);
  if (as.loc >= codeSize) asmerror(msgCodeRange);
  const Mnemonic* m = statementof(s->value);
  if (m == nullptr) asmerror(msgUndefineOp);
  record() = AsmInstr{m->op, 0, 0, 0};
  as.codepiece[static_cast<std::size_t>(as.loc)] = as.lineno;
  operands(*m);
  as.loc++;
}

// The statements from .code's address up to .data, each listed with the line it begins on.
void codesection() {
  const std::int32_t start = getnumber();
  if (start < 0 || start >= codeSize) asmerror(msgCodeRange);
  as.loc = as.codestart = start;
  nexttoken();
  while (cur() != secData) {
    listline(as.loc);
    as.listpieces.push_back(as.lineno);
    if (startswith(':')) {
      label();
    } else {
      instruction();
    }
    nexttoken();
  }
}

// Appends a word to the data list at dataloc: "out of memory" when the list is full.
void adddata(std::int32_t value) {
  if (as.datacount() >= dataMax) asmerror(msgOutOfMemory);
  as.data[as.datacount()] = value;
  as.dataloc++;
}

// The data words from .data's address up to .end.
void datasection() {
  const std::int32_t start = getnumber();
  if (start < 0 || start >= isa::memSize) asmerror(msgDataRange);
  as.dataloc = as.datastart = start;
  nexttoken();
  while (cur() != secEnd) {
    if (as.dataloc >= isa::memSize) asmerror(msgDataRange);
    // Every name that will get a value has it by now: only the sections before define names.
    adddata(isnumber(cur()) ? number(cur()) : as.table[asmfind(cur())].value);
    nexttoken();
  }
  // The end of the list takes a place of its own: 999 words fit.
  if (as.datacount() >= dataMax) asmerror(msgOutOfMemory);
}

// Pass 1 reads the whole text: the sections, the labels, the code records with their fix-ups
// and the listing, the data words.
void pass1() {
  as.pass = 1;
  nexttoken();
  if (cur() != secSymbol) asmerror(msgExpectSymbol);
  symbolsection();
  codesection();
  flushlisting();  // the listing is complete: only the code section writes it
  datasection();
}

// ---------------------------------------------------------------- pass 2

// Fills every fix-up, then checks that every data word has a value, so that nothing can
// fail once the object file is being written.
void pass2() {
  as.pass = 2;
  applyfixups();
  for (std::size_t k = 0; k < as.datacount(); k++) {
    if (as.data[k] == NOVALUE) asmerror(msgUndefinedSymbol);
  }
}

}  // namespace

void assemble() {
  preload();
  pass1();
  pass2();
}

}  // namespace vornax
