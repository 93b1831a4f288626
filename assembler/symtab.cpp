#include "symtab.hpp"

#include <cstdio>

#include "asmerror.hpp"
#include "mnemonics.hpp"
#include "reader.hpp"

namespace vornax {

int asmhash(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int>(h % tableSize);
}

namespace {

// Whether a slot holds the name; compared in place, names being a few characters.
bool samename(const AsmSymbol& s, std::string_view name) {
  if (static_cast<std::size_t>(s.namelen) != name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (s.name[k] != name[k]) return false;
  }
  return true;
}

// The slot that holds the name, or the free slot where probing from its home slot stops.
// At most half the slots are ever taken, so every probe meets a free slot.
int probe(std::string_view name) {
  int i = asmhash(name);
  while (as.table[i].namelen != 0 && !samename(as.table[i], name)) i = (i + 1) % tableSize;
  return i;
}

}  // namespace

int asmlookup(std::string_view name) {
  const int i = probe(name);
  return as.table[i].namelen != 0 ? i : -1;
}

int asmfind(std::string_view name) {
  if (name.empty()) asmerror(msgEmptyName);
  if (name.size() > nameMax) asmerror(msgNameTooLong);
  const int i = probe(name);
  if (as.table[i].namelen != 0) return i;
  if (++as.taken > tableLimit) asmerror(msgTooManySymbols);
  AsmSymbol& s = as.table[i];
  name.copy(s.name.data(), name.size());
  s.namelen = static_cast<int>(name.size());
  s.tag = tagName;
  s.value = NOVALUE;
  return i;
}

void asmdefine(int slot, std::int32_t value, std::int32_t tag) {
  as.table[slot].value = value;
  as.table[slot].tag = tag;
}

void preload() {
  for (const Mnemonic& m : mnemonics) asmdefine(asmfind(m.name), m.value, tagPredef);
  for (int r = 0; r < isa::regCount; r++) {
    char name[4];
    const int len = std::snprintf(name, sizeof name, "R%d", r);
    asmdefine(asmfind(std::string_view(name, static_cast<std::size_t>(len))), r, tagPredef);
  }
}

namespace {

// Records that the imm field of the instruction at addr waits for the slot's value. fixupMax
// bounds the list: see its definition.
void addfixup(std::int32_t addr, int slot) { as.fixups[as.nfixups++] = FixUp{addr, slot}; }

}  // namespace

OperandValue evaloperand(std::string_view text) {
  // Tested first: the empty text would otherwise read as the number 0.
  if (text.empty()) asmerror(msgEmptyName);
  if (isnumber(text)) return {number(text), tagNumber};
  const int slot = asmfind(text);
  const std::int32_t value = as.table[slot].value;
  if (value != NOVALUE) return {value, tagName};
  addfixup(as.loc, slot);
  return {slot, tagUndef};
}

void applyfixups() {
  for (int k = 0; k < as.nfixups; k++) {
    const FixUp& f = as.fixups[k];
    const AsmSymbol& s = as.table[f.slot];
    if (s.value == NOVALUE) {
      put(as.out, s.view());
      put(as.out, " ");
      asmerror(msgUndefineSymbol);
    }
    as.code[f.addr].imm = s.value;
  }
}

}  // namespace vornax
