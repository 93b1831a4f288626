#include "passes.hpp"

#include <array>
#include <string_view>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "isa.hpp"
#include "listing.hpp"
#include "mnemonics.hpp"
#include "objfile.hpp"
#include "reader.hpp"
#include "symtab.hpp"

namespace vornax {

// ---------------------------------------------------------------- pass 1: operands

namespace {

std::string_view cur() { return as.curtoken.view(); }

// The operand text after a one-character prefix.
std::string_view rest() { return cur().substr(1); }

bool startswith(char c) { return as.curtoken.len > 0 && as.curtoken.buf[0] == c; }

// True if the current token begins with a character that no register or address may begin with.
bool prefixed() { return startswith(':') || startswith('@') || startswith('+') || startswith('#'); }

AsmInstr& record() { return as.code[as.loc]; }

// A value in a register position: it must have a value, and fit a register field.
std::int32_t registervalue(std::string_view text) {
  const OperandValue v = evaloperand(text);
  if (v.tag == tagUndef) asmerror(msgUndefineSymbol);
  if (v.value < 0 || v.value >= isa::regCount) asmerror(msgRegisterRange);
  return v.value;
}

void regoperand(std::int32_t& field) {
  nexttoken();
  if (prefixed()) asmerror(msgExpectRegister);
  field = registervalue(cur());
}

void adroperand() {
  nexttoken();
  if (prefixed()) asmerror(msgExpectAds);
  record().imm = evaloperand(cur()).value;
}

void constoperand() {
  nexttoken();
  if (!startswith('#')) asmerror(msgExpectConstant);
  record().imm = evaloperand(rest()).value;
}

// "@D P" (displacement and base register), "+P Q" (two registers) or an absolute address.
void memoperand() {
  nexttoken();
  AsmInstr& r = record();
  if (startswith('@')) {
    r.imm = evaloperand(rest()).value;
    regoperand(r.r2);
    r.op += isa::dispOffset;
  } else if (startswith('+')) {
    r.r2 = registervalue(rest());
    regoperand(r.imm);
    r.op = r.op == isa::opLD ? isa::opLDX : isa::opSTX;
  } else {
    r.imm = evaloperand(cur()).value;
  }
}

// "#K" selects the immediate form of the operation; any other token is a register.
void srcoperand() {
  nexttoken();
  AsmInstr& r = record();
  if (startswith('#')) {
    r.imm = evaloperand(rest()).value;
    r.op -= isa::immOffset;
  } else {
    r.imm = registervalue(cur());
  }
}

void operands(const Mnemonic& m) {
  for (const Reader rd : m.operands) {
    switch (rd) {
      case rdNone: return;
      case rdR1: regoperand(record().r1); break;
      case rdR2: regoperand(record().r2); break;
      case rdAds: adroperand(); break;
      case rdConst: constoperand(); break;
      case rdMem: memoperand(); break;
      case rdSrc: srcoperand(); break;
    }
  }
}

// ---------------------------------------------------------------- pass 1: sections

void symbolsection() {
  nexttoken();
  while (cur() != ".CODE") {
    const int slot = asmfind(cur());
    if (as.table[slot].value != NOVALUE) asmerror(msgDuplicateSymbol);
    asmdefine(slot, getnumber(), tagName);
    nexttoken();
  }
}

void label() {
  const int slot = asmfind(rest());
  if (as.table[slot].value != NOVALUE) asmerror(msgDuplicateLabel);
  asmdefine(slot, as.loc, tagName);
}

void instruction() {
  const int slot = asmlookup(cur());
  if (slot < 0 || as.table[slot].tag != tagPredef) asmerror(msgUndefinedOp);
  if (as.loc >= codeSize) asmerror(msgCodeRange);
  const std::int32_t value = as.table[slot].value;
  const Mnemonic* m = statementof(value);
  if (m == nullptr) asmerror(msgUndefineOp);
  record().op = value;
  operands(*m);
  as.loc++;
}

void codesection() {
  const std::int32_t start = getnumber();
  if (start < 0 || start >= codeSize) asmerror(msgCodeRange);
  as.loc = as.codestart = start;
  nexttoken();
  while (cur() != ".DATA") {
    listline(as.loc);
    if (startswith(':')) {
      label();
    } else {
      instruction();
    }
    nexttoken();
  }
}

void datasection() {
  const std::int32_t start = getnumber();
  if (start < 0 || start >= isa::memSize) asmerror(msgDataRange);
  as.dataloc = as.datastart = start;
  nexttoken();
  while (cur() != ".END") {
    if (as.dataloc >= isa::memSize) asmerror(msgDataRange);
    if (isnumber(cur())) {
      adddata(tagNumber, number(cur()));
    } else {
      adddata(tagName, asmfind(cur()));
    }
    as.dataloc++;
    nexttoken();
  }
  adddata(tagEnd, as.dataloc);
}

}  // namespace

void pass1() {
  as.pass = 1;
  nexttoken();
  if (cur() != ".SYMBOL") asmerror(msgExpectSymbol);
  symbolsection();
  codesection();
  flushlisting();  // the listing is complete: only the code section writes it
  datasection();
}

void adddata(std::int32_t tag, std::int32_t value) {
  if (as.ndata >= dataMax) asmerror(msgOutOfMemory);
  as.data[as.ndata++] = DataItem{tag, value};
}

// ---------------------------------------------------------------- pass 2

std::int32_t datavalue(int k) {
  const DataItem& d = as.data[k];
  const std::int32_t value = d.tag == tagName ? as.table[d.value].value : d.value;
  if (value == NOVALUE) asmerror(msgUndefinedSymbol);
  return value;
}

void pass2() {
  as.pass = 2;
  applyfixups();
  for (int k = 0; k < as.ndata && as.data[k].tag != tagEnd; k++) as.words[k] = datavalue(k);
}

namespace {

// How a pass-1 code becomes a machine operation: codes first..last become op + (code -
// first); a field the operation does not use is written as 0.
struct Encoding {
  int first;
  int last;
  int op;
  bool r1;
  bool r2;
  bool imm;
};

constexpr std::array<Encoding, 18> encodings = {{
    //  pass-1 codes                 machine op     r1     r2     imm
    {isa::opLD, isa::opLD, isa::opLD, true, false, true},          // LD R A
    {isa::opLDD, isa::opLDD, isa::opLDD, true, true, true},        // LD R @D P
    {isa::opLDX, isa::opLDX, isa::opLDX, true, true, true},        // LD R +P Q
    {isa::opST, isa::opST, isa::opST, true, false, true},          // ST R A
    {isa::opSTD, isa::opSTD, isa::opSTD, true, true, true},        // ST R @D P
    {isa::opSTX, isa::opSTX, isa::opSTX, true, true, true},        // ST R +P Q
    {stMOVK, stMOVK, isa::opORI, true, false, true},               // MOV R #K: ori R r0 K
    {stMOV, stMOV, isa::opOR, true, false, true},                  // MOV R Q: or R r0 Q
    {stJMP, stJMP, isa::opJF, false, false, true},                 // JMP A: jf r0 A
    {isa::opJAL, isa::opJAL, isa::opJAL, true, false, true},       // JAL R A
    {isa::opJT, isa::opJT, isa::opJT, true, false, true},          // JT R A
    {isa::opJF, isa::opJF, isa::opJF, true, false, true},          // JF R A
    {isa::opRET, isa::opRET, isa::opRET, true, false, false},      // RET R
    {isa::opADD, isa::opMOD, isa::opADD, true, true, true},        // ADD..MOD R P Q
    {isa::opADDI, isa::opMODI, isa::opADDI, true, true, true},     // ADD..MOD R P #K
    {isa::opTRAP, isa::opTRAP, isa::opTRAP, true, false, true},    // TRAP R #K
    {isa::opPUSH, isa::opPUSH, isa::opPUSH, true, true, false},    // PUSH R Q
    {isa::opPOP, isa::opPOP, isa::opPOP, true, true, false},       // POP R Q
}};

// Pass 1 leaves only codes of the table; anything else would be written as it stands.
constexpr Encoding encodingsearch(int code) {
  for (const Encoding& e : encodings) {
    if (code >= e.first && code <= e.last) return e;
  }
  return Encoding{code, code, code, true, true, true};
}

// The same, looked up by code: every pass-1 code is below 128.
constexpr int codeLimit = 128;
constexpr std::array<Encoding, codeLimit> encodingtable = [] {
  std::array<Encoding, codeLimit> table{};
  for (int code = 0; code < codeLimit; ++code) table[static_cast<std::size_t>(code)] = encodingsearch(code);
  return table;
}();
static_assert([] {
  for (const Encoding& e : encodings) {
    if (e.first < 0 || e.last >= codeLimit) return false;
  }
  return true;
}());

constexpr Encoding encodingof(int code) {
  return code >= 0 && code < codeLimit ? encodingtable[static_cast<std::size_t>(code)] : encodingsearch(code);
}

}  // namespace

void writecode(ObjOut& out) {
  for (std::int32_t a = as.codestart; a < as.loc; a++) {
    const AsmInstr& r = as.code[a];
    const Encoding e = encodingof(r.op);
    objcode(out, e.op + (r.op - e.first), e.r1 ? r.r1 : 0, e.r2 ? r.r2 : 0, e.imm ? r.imm : 0);
  }
}

void writeobject(std::FILE* f) {
  ObjOut out;  // its block starts empty
  out.file = f;
  objmagic(out);
  objheader(out, as.codestart, as.loc - as.codestart);
  writecode(out);
  objheader(out, as.datastart, as.dataloc - as.datastart);
  for (std::int32_t k = 0; k < as.dataloc - as.datastart; k++) objdata(out, as.words[k]);
  objend(out);
}

}  // namespace vornax
