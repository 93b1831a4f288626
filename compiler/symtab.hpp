// The symbol table: one table for the globals (scalars, arrays, constants, functions,
// macros) and the locals of the definition being parsed. A symbol is known everywhere by
// its index: 1..499 globals in declaration order, 501..599 locals (local n at 500 + n).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace compiler {

inline constexpr int symtabSize = 600;
inline constexpr int globalLimit = 500;  // globals take indices 1..499
inline constexpr int localBase = 500;    // local n sits at localBase + n
inline constexpr int maxLocals = 99;

// Symbol kinds, the values of a record's type.
enum SymbolKind : int {
  symARRAY = 3,   // ref: data address, arity: words
  symSCALAR = 4,  // ref: data address, arity: 1
  symFUNC = 6,    // ref: its tkFUN tree, arity: formals, lv: locals
  symLOCAL = 7,   // ref: local number, also its register
  symMACRO = 8,   // ref: its tkMAC tree, arity: formals, lv: locals
  symCONST = 9,   // ref: the value
};

struct SymbolRecord {
  std::array<char, 32> name;  // NUL-terminated, at most 31 characters
  std::size_t namelen;        // characters of name before its NUL
  std::int32_t type;
  std::int32_t ref;
  std::int32_t arity;
  std::int32_t lv;
};

extern int nglobal;   // globals declared so far
extern int dataaddr;  // the next free global data word
extern int nformal;   // formal parameters counted in the definition being parsed

// The index of a global; 0 if there is none of that name.
int findglobal(std::string_view name);
// A local, else a global, else a new local of the current definition.
int lookup(std::string_view name);

// Each declaration gives its symbol's index. A global name taken before ends the run, but
// declfunc gives a function declared before; declformal adds a local of the definition.
int declscalar(std::string_view name);
int declarray(std::string_view name, std::int32_t size);
int declconst(std::string_view name, std::int32_t value);
int declfunc(std::string_view name, std::int32_t arity);
int declformal(std::string_view name);
// Ends a definition: stores its tree and its count of locals, and empties the locals.
void enddef(int index, int tree);
// The locals of the definition being parsed, parameters first (local n is symbol localBase + n).
int localcount();
// Takes a global out of every later lookup and out of the generated code: its name and
// its tree are cleared (a submission's own main, when a driver's main replaces it).
void forget(int index);

// The table itself, read by the inline accessors below (the code generator and the tree
// printer read a name for nearly every line they write); only symtab.cpp writes it.
extern std::array<SymbolRecord, symtabSize> symtab;

inline bool validsymbol(int i) { return static_cast<unsigned>(i) < static_cast<unsigned>(symtabSize); }

// The name of a symbol; empty for an index outside the table.
inline std::string_view symname(int i) {
  if (!validsymbol(i)) return std::string_view("", 0);
  const SymbolRecord& r = symtab[static_cast<std::size_t>(i)];
  return std::string_view(r.name.data(), r.namelen);
}
inline std::int32_t symtype(int i) { return validsymbol(i) ? symtab[static_cast<std::size_t>(i)].type : 0; }
inline std::int32_t symref(int i) { return validsymbol(i) ? symtab[static_cast<std::size_t>(i)].ref : 0; }
inline std::int32_t symarity(int i) { return validsymbol(i) ? symtab[static_cast<std::size_t>(i)].arity : 0; }
inline std::int32_t symlv(int i) { return validsymbol(i) ? symtab[static_cast<std::size_t>(i)].lv : 0; }

// Makes a symbol a macro, or any other kind.
void settype(int i, std::int32_t v);

void resetsymtab();

}  // namespace compiler
