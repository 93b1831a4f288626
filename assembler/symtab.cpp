#include "symtab.hpp"

#include <bit>
#include <cstdio>

#include "asmerror.hpp"
#include "mnemonics.hpp"
#include "reader.hpp"

namespace vornax {

int asmhash(std::string_view name) {
  int sum = 0;
  for (const char c : name) sum += static_cast<signed char>(c);
  const int home = sum % tableSize;
  return home < 0 ? home + tableSize : home;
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

// The index entry for a name: the entry that holds its slot, or the free entry where it
// belongs. The index is never more than half full, so every probe meets a free entry.
inline std::int16_t& indexentry(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  for (std::uint32_t i = h % indexSize;; i = (i + 1) % indexSize) {
    std::int16_t& entry = as.index[i];
    if (entry == 0 || samename(as.table[static_cast<std::size_t>(entry - 1)], name)) return entry;
  }
}

// The first free slot from `home` on, wrapping at the end of the table: where linear
// probing from the home slot stops for a name that is not in the table.
int firstfree(int home) {
  for (int i = home;;) {
    const std::uint64_t freebits = ~as.takenbits[static_cast<std::size_t>(i >> 6)] >> (i & 63);
    if (freebits != 0) {
      const int slot = i + std::countr_zero(freebits);
      if (slot < tableSize) return slot;
      i = 0;  // the bits past the last slot are no slots
    } else {
      i = (i | 63) + 1;
      if (i >= tableSize) i = 0;
    }
  }
}

}  // namespace

int asmlookup(std::string_view name) { return indexentry(name) - 1; }

int asmfind(std::string_view name) {
  if (name.empty()) asmerror(msgEmptyName);
  if (name.size() > nameMax) asmerror(msgNameTooLong);
  std::int16_t& entry = indexentry(name);
  if (entry != 0) return entry - 1;
  // A new name takes the first free slot from its home slot on.
  const int i = firstfree(asmhash(name));
  if (++as.taken > tableLimit) asmerror(msgTooManySymbols);
  entry = static_cast<std::int16_t>(i + 1);
  as.takenbits[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63);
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

void addfixup(std::int32_t addr, std::int32_t slot) {
  // fixupMax bounds the list: see its definition.
  as.fixups[as.nfixups++] = FixUp{addr, slot};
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
