#include "symtab.hpp"

#include <charconv>

#include "asmerror.hpp"
#include "mnemonics.hpp"
#include "outblock.hpp"
#include "reader.hpp"

namespace vornax {

std::size_t asmhash(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h % tableSize;
}

namespace {

// Whether a slot holds the name; compared in place, names being a few characters.
bool samename(const AsmSymbol& s, std::string_view name) {
  if (s.namelen != name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (s.name[k] != name[k]) return false;
  }
  return true;
}

// The slot that holds the name, or the free slot where probing from its home slot stops.
// At most half the slots are ever taken, so every probe meets a free slot.
std::size_t probe(std::string_view name) {
  std::size_t i = asmhash(name);
  while (as.table[i].namelen != 0 && !samename(as.table[i], name)) i = (i + 1) % tableSize;
  return i;
}

}  // namespace

const AsmSymbol* asmlookup(std::string_view name) {
  const AsmSymbol& s = as.table[probe(name)];
  return s.namelen != 0 ? &s : nullptr;
}

std::size_t asmfind(std::string_view name) {
  if (name.empty()) asmerror(msgEmptyName);
  if (name.size() > nameMax) asmerror(msgNameTooLong);
  const std::size_t i = probe(name);
  AsmSymbol& s = as.table[i];
  if (s.namelen != 0) return i;
  if (++as.taken > tableLimit) asmerror(msgTooManySymbols);
  name.copy(s.name.data(), name.size());
  s.namelen = name.size();
  s.tag = tagName;
  s.value = NOVALUE;
  return i;
}

void asmdefine(std::size_t slot, std::int32_t value, std::int32_t tag) {
  as.table[slot].value = value;
  as.table[slot].tag = tag;
}

void preload() {
  for (const Mnemonic& m : mnemonics) asmdefine(asmfind(m.name), m.value, tagPredef);
  for (int r = 0; r < isa::regCount; r++) {
    char name[3] = {'R'};
    const char* end = std::to_chars(name + 1, name + sizeof name, r).ptr;
    asmdefine(asmfind(std::string_view(name, static_cast<std::size_t>(end - name))), r, tagPredef);
  }
}

namespace {

// Records that the imm field of the instruction at addr waits for the slot's value. fixupMax
// bounds the list: see its definition.
void addfixup(std::int32_t addr, std::size_t slot) { as.fixups[as.nfixups++] = FixUp{addr, slot}; }

}  // namespace

OperandValue evaloperand(std::string_view text) {
  // Tested first: the empty text would otherwise read as the number 0.
  if (text.empty()) asmerror(msgEmptyName);
  if (isnumber(text)) return {number(text), tagNumber};
  const std::size_t slot = asmfind(text);
  const std::int32_t value = as.table[slot].value;
  if (value != NOVALUE) return {value, tagName};
  addfixup(as.loc, slot);
  return {0, tagUndef};
}

void applyfixups() {
  for (std::size_t k = 0; k < as.nfixups; k++) {
    const FixUp& f = as.fixups[k];
    const AsmSymbol& s = as.table[f.slot];
    if (s.value == NOVALUE) {
      put(as.out, s.view());
      put(as.out, " ");
      asmerror(msgUndefineSymbol);
    }
    coderecord(f.addr).imm = s.value;
  }
}

}  // namespace vornax
