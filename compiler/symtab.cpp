#include "symtab.hpp"

#include <algorithm>
#include <cstring>

#include "isa.hpp"
#include "lexer.hpp"
#include "messages.hpp"

namespace compiler {

int nglobal;
int dataaddr;
int nformal;
std::array<SymbolRecord, symtabSize> symtab;

namespace {

int nlocal;  // locals of the definition being parsed

// Records below this index may have been written since the last reset.
int symused = 0;

// findglobal's index: open addressing over the global indices, probed from a name's
// hash. There are no deletions, so of two equal names the earlier one is met first.
constexpr std::size_t hashSize = 1024;
static_assert(hashSize >= 2 * globalLimit && (hashSize & (hashSize - 1)) == 0);
std::array<std::int16_t, hashSize> globalhash;

std::size_t hashname(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (const char c : name) {
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return h & (hashSize - 1);
}

// A record about to be written, noted for resetsymtab.
SymbolRecord& record(int i) {
  symused = std::max(symused, i + 1);
  return symtab[static_cast<std::size_t>(i)];
}

// Compared in place: names are a few characters.
bool hasname(int i, std::string_view name) {
  const SymbolRecord& r = symtab[static_cast<std::size_t>(i)];
  if (name.size() != r.namelen) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (r.name[k] != name[k]) return false;
  }
  return true;
}

// Writes a whole record: the name (cut at its field and at a NUL), the kind and values.
void fill(int i, std::string_view name, int type, std::int32_t ref, std::int32_t arity) {
  SymbolRecord& r = record(i);
  const std::size_t length = std::min(name.size(), r.name.size() - 1);
  std::memcpy(r.name.data(), name.data(), length);
  r.name[length] = '\0';
  r.namelen = std::strlen(r.name.data());  // a NUL in the name ends it
  r.type = type;
  r.ref = ref;
  r.arity = arity;
  r.lv = 0;
}

// Gives the next count of data words, which must stay within the global data area.
void takedata(std::int32_t words) {
  const std::int64_t end = static_cast<std::int64_t>(dataaddr) + words;
  if (end > isa::stackStart) errexit(msgOutOfDataMemory);
  dataaddr = static_cast<int>(end);
}

// The index of a local of the current definition; 0 if there is none of that name.
int findlocal(std::string_view name) {
  for (int i = localBase + 1; i <= localBase + nlocal; ++i) {
    if (hasname(i, name)) return i;
  }
  return 0;
}

// A new local of the current definition, numbered from 1.
int addlocal(std::string_view name) {
  if (nlocal + 1 > maxLocals) errexit(msgLocalTableFull);
  ++nlocal;
  const int i = localBase + nlocal;
  fill(i, name, symLOCAL, nlocal, 0);
  return i;
}

// A new global, entered in findglobal's index.
int addglobal(std::string_view name, int type, std::int32_t ref, std::int32_t arity) {
  if (nglobal + 1 >= globalLimit) errexit(msgGlobalTableFull);
  ++nglobal;
  fill(nglobal, name, type, ref, arity);
  std::size_t h = hashname(symname(nglobal));
  while (globalhash[h] != 0) h = (h + 1) & (hashSize - 1);
  globalhash[h] = static_cast<std::int16_t>(nglobal);
  return nglobal;
}

// A new global whose name no global has yet.
int declglobal(std::string_view name, int type, std::int32_t ref, std::int32_t arity) {
  if (findglobal(name) != 0) errexit(msgRedefineGlobal);
  return addglobal(name, type, ref, arity);
}

}  // namespace

int findglobal(std::string_view name) {
  for (std::size_t h = hashname(name); globalhash[h] != 0; h = (h + 1) & (hashSize - 1)) {
    if (hasname(globalhash[h], name)) return globalhash[h];
  }
  return 0;
}

int lookup(std::string_view name) {
  if (const int i = findlocal(name); i != 0) return i;
  if (const int i = findglobal(name); i != 0) return i;
  return addlocal(name);
}

int declscalar(std::string_view name) {
  const int i = declglobal(name, symSCALAR, dataaddr, 1);
  takedata(1);
  return i;
}

int declarray(std::string_view name, std::int32_t size) {
  const int i = declglobal(name, symARRAY, dataaddr, size);
  takedata(size);
  return i;
}

int declconst(std::string_view name, std::int32_t value) { return declglobal(name, symCONST, value, 0); }

int declfunc(std::string_view name, std::int32_t arity) {
  if (const int i = findglobal(name); i != 0) {
    if (symtype(i) != symFUNC) errexit(msgTypeMismatch);
    return i;
  }
  return addglobal(name, symFUNC, 0, arity);
}

int declformal(std::string_view name) {
  const int found = findlocal(name);
  ++nformal;
  if (found != 0) errexit(msgDuplicateFormals);
  return addlocal(name);
}

void enddef(int index, int tree) {
  if (validsymbol(index)) {
    SymbolRecord& r = record(index);
    r.ref = tree;
    r.lv = nlocal;
  }
  nlocal = 0;
}

int localcount() { return nlocal; }

void forget(int index) {
  if (!validsymbol(index) || index == 0 || index >= localBase) return;
  SymbolRecord& r = record(index);
  r.name.fill('\0');
  r.namelen = 0;
  r.ref = 0;  // no tree
}

void settype(int i, std::int32_t v) {
  if (validsymbol(i)) record(i).type = v;
}

void resetsymtab() {
  // Only the records below symused were written; clearing no more keeps a first run from
  // touching the pages of records it never uses.
  std::fill_n(symtab.begin(), symused, SymbolRecord{});
  symused = 0;
  globalhash.fill(0);
  nglobal = 0;
  nlocal = 0;
  dataaddr = isa::dataStart;
  nformal = 0;
}

}  // namespace compiler
