#include "parser.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cells.hpp"
#include "layout.hpp"
#include "lexer.hpp"
#include "messages.hpp"
#include "record.hpp"
#include "symtab.hpp"

namespace compiler {

ErrorSite errsite = esNone;
bool dropmain = false;

namespace {

constexpr int pstackSize = 2000;  // entries 1..1999
constexpr int sstackSize = 50;    // names
constexpr int sslotSize = 80;     // characters of a name slot, NUL included
constexpr int opstackSize = 100;  // entries 1..99
constexpr int listMarker = 1;     // opens a list of arguments or statements on pstack

// The binding strength of the binary operators; tkBOTTOM stops every reduction.
struct Priority {
  TokenCode code;
  int level;
};
// clang-format off
constexpr std::array<Priority, 16> priorities = {{
    {tkBOTTOM, 0},
    {tkSTAR, 40},
    {tkSLASH, 40},
    {tkPERCENT, 40},
    {tkPLUS, 30},
    {tkMINUS, 30},
    {tkSHL, 25},
    {tkSHR, 25},
    {tkEQEQ, 20},
    {tkNE, 20},
    {tkLT, 20},
    {tkLE, 20},
    {tkGT, 20},
    {tkGE, 20},
    {tkANDAND, 10},
    {tkOROR, 10},
}};
// clang-format on

// ---------------------------------------------------------------- stacks

std::array<std::int32_t, pstackSize> pstack;  // trees, list markers, definition symbols
int npstack;
std::array<std::array<char, sslotSize>, sstackSize> sstack;  // names not yet resolved
std::array<std::uint8_t, sstackSize> slength;                // the length of each name
static_assert(sslotSize - 1 <= UINT8_MAX);
int nsstack;
std::array<int, opstackSize> opstack;  // tkBOTTOM markers and waiting binary operators
int nopstack;

void ppush(std::int32_t v) {
  if (npstack + 1 >= pstackSize) errexit(msgParserStackOverflow);
  pstack[static_cast<std::size_t>(++npstack)] = v;
}

std::int32_t ppeek() {
  if (npstack == 0) errexit(msgParserStackUnderflow);
  return pstack[static_cast<std::size_t>(npstack)];
}

std::int32_t ppop() {
  const std::int32_t v = ppeek();
  --npstack;
  return v;
}

void spush(std::string_view text) {
  if (nsstack >= sstackSize) errexit(msgStringStackOverflow);
  auto& slot = sstack[static_cast<std::size_t>(nsstack)];
  // The text is tokbuf's, which holds no NUL before its end.
  const std::size_t length = std::min(text.size(), slot.size() - 1);
  std::memcpy(slot.data(), text.data(), length);
  slot[length] = '\0';
  slength[static_cast<std::size_t>(nsstack++)] = static_cast<std::uint8_t>(length);
}

// The name most recently popped, for lastname.
std::string_view popped;

// The popped name stays readable until the next push.
std::string_view spop() {
  if (nsstack == 0) errexit(msgStringStackUnderflow);
  --nsstack;
  popped =
      std::string_view(sstack[static_cast<std::size_t>(nsstack)].data(), slength[static_cast<std::size_t>(nsstack)]);
  return popped;
}

void oppush(int code) {
  if (nopstack + 1 >= opstackSize) errexit(msgOperatorStackOverflow);
  opstack[static_cast<std::size_t>(++nopstack)] = code;
}

int oppeek() {
  if (nopstack == 0) errexit(msgOperatorStackUnderflow);
  return opstack[static_cast<std::size_t>(nopstack)];
}

int oppop() {
  const int code = oppeek();
  --nopstack;
  return code;
}

// ---------------------------------------------------------------- checks

std::string_view tokbuftext() { return std::string_view(tokbuf.data()); }

void expect(int code, std::string_view message, ErrorSite site) {
  if (token != code) {
    errsite = site;
    errexit(message);
  }
}

void require(bool ok, ErrorSite site) {
  if (!ok) {
    errsite = site;
    errexit(msgSyntax);
  }
}

// The priority of every code, from the priority table; -1 for a code that is no binary
// operator nor tkBOTTOM.
constexpr int codeLimit = lastText + 1;  // every token and node code is below this
constexpr std::array<int, codeLimit> prioritytable = [] {
  std::array<int, codeLimit> table{};
  table.fill(-1);
  for (std::size_t k = priorities.size(); k-- > 0;) {
    table[static_cast<std::size_t>(priorities[k].code)] = priorities[k].level;
  }
  return table;
}();

int priority(int code) {
  return static_cast<unsigned>(code) < static_cast<unsigned>(codeLimit) ? prioritytable[static_cast<std::size_t>(code)]
                                                                        : -1;
}

bool isbinop(int code) { return code != tkBOTTOM && priority(code) >= 0; }

// The value of the number in tokbuf.
std::int32_t numvalue() {
  std::int64_t value = 0;
  for (const char digit : tokbuftext()) {
    value = value * 10 + (digit - '0');
    if (value > INT32_MAX) errexit(msgNumberTooLarge);
  }
  return static_cast<std::int32_t>(value);
}

// ---------------------------------------------------------------- tree actions

// (code e1 ... en), from the elements already made into a list.
int mknode(int code, int elements) { return cons(mkatom(atOP, code), elements); }

// Pops the entries above the topmost list marker, and the marker; gives them as a list in
// the order they were pushed.
int poplist() {
  int list = nil;
  while (ppeek() != listMarker) list = cons(ppop(), list);
  ppop();
  return list;
}

void dovar(std::string_view name) {
  const int i = lookup(name);
  switch (symtype(i)) {
    case symARRAY:
    case symSCALAR: ppush(mkatom(atGNAME, i)); break;
    case symLOCAL: ppush(mkatom(atLOCAL, symref(i))); break;
    case symCONST: ppush(mkatom(atNUM, symref(i))); break;
    default: errexit(msgDovarExpectVariable);
  }
}

void mknum() { ppush(mkatom(atNUM, numvalue())); }

void mkstr() { ppush(mkatom(atSTRING, addstring(tokbuftext()))); }

void mkunary(int code) {
  const int x = ppop();
  ppush(mknode(code, list1(x)));
}

void mkbinary(int code) {
  const int right = ppop();
  const int left = ppop();
  ppush(mknode(code, cons(left, list1(right))));
}

void mkvec(std::string_view name) {
  const int index = ppop();
  dovar(name);
  const int var = ppop();
  ppush(mknode(tkVEC, cons(var, list1(index))));
}

void mkcall(std::string_view name) {
  const int f = lookup(name);
  if (symtype(f) != symFUNC && symtype(f) != symMACRO) errexit(msgUnknownFunction);
  const int args = poplist();
  ppush(mknode(tkCALL, cons(mkatom(atGNAME, f), args)));
}

void mkassign() {
  const int value = ppop();
  const int target = ppop();
  ppush(mknode(tkEQ, cons(target, list1(value))));
}

void mkif() {
  const int s = ppop();
  const int c = ppop();
  ppush(mknode(tkIF, cons(c, list1(s))));
}

void mkifelse() {
  const int s2 = ppop();
  const int s1 = ppop();
  const int c = ppop();
  ppush(mknode(tkELSE, cons(c, cons(s1, list1(s2)))));
}

void mkwhile() {
  const int s = ppop();
  const int c = ppop();
  ppush(mknode(tkWHILE, cons(c, list1(s))));
}

void mkreturn() { ppush(mknode(tkRETURN, list1(ppop()))); }

void mkprint() {
  const int items = poplist();
  ppush(mknode(tkPRINT, items));
}

void mksyscall(std::int32_t n) {
  const int e = ppop();
  ppush(mknode(tkSYSCALL, cons(mkatom(atNUM, n), list1(e))));
}

// No statement is nil, one is itself, more are a tkDO sequence.
void mkblock() {
  int top = npstack;
  while (top > 0 && pstack[static_cast<std::size_t>(top)] != listMarker) --top;
  const int count = npstack - top;
  if (count == 0) {
    ppop();
    ppush(nil);
  } else if (count == 1) {
    const int s = ppop();
    ppop();
    ppush(s);
  } else {
    ppush(mknode(tkDO, poplist()));
  }
}

// The place of the name of the definition being parsed.
Place defplace;

// While recording, a global variable's place is its name's.
void noteglobal(int symbol) {
  if (recording) record.globals.push_back(GlobalPlace{symbol, defplace});
}

// Stores a definition's tree (code (atGNAME f) body) in its symbol f. While recording,
// the definition's parameters and locals are noted by name first; while main is dropped,
// a definition of main is taken out once parsed.
void enddefinition(int code) {
  const int body = ppop();
  const int f = ppop();
  if (code == tkMAC) settype(f, symMACRO);
  if (recording) {
    Definition d{f, defplace, nformal, code == tkMAC, body != nil, record.driver, {}};
    for (int n = 1; n <= localcount(); ++n) d.locals.push_back(Local{std::string(symname(localBase + n)), n});
    record.definitions.push_back(std::move(d));
  }
  const int tree = mknode(code, cons(mkatom(atGNAME, f), list1(body)));
  if (recording) notestatement(tree, defplace);
  enddef(f, tree);
  if (dropmain && code == tkFUN && symname(f) == "main") forget(f);
}

void mkfun() { enddefinition(tkFUN); }

void mkmac() { enddefinition(tkMAC); }

// ---------------------------------------------------------------- expressions

bool expr();
bool primary();

void varref() {
  if (token == tkLBRACKET) {
    nexttoken();
    require(expr(), esIndexExpr);
    expect(tkRBRACKET, msgMissingRBracket, esIndexClose);
    mkvec(spop());
    nexttoken();
  } else {
    dovar(spop());
  }
}

// An argument list may be empty and may end with a comma.
void arglist() {
  if (!expr()) return;
  while (token == tkCOMMA) {
    nexttoken();
    if (!expr()) return;
  }
}

void idsuffix() {
  if (token == tkLPAREN) {
    ppush(listMarker);
    nexttoken();
    arglist();
    expect(tkRPAREN, msgMissingRParen, esCallClose);
    mkcall(spop());
    nexttoken();
  } else {
    varref();
  }
}

bool primary() {
  switch (token) {
    case tkIDEN:
      spush(tokbuftext());
      nexttoken();
      idsuffix();
      return true;
    case tkNUMBER:
      mknum();
      nexttoken();
      return true;
    case tkSTRING:
      mkstr();
      nexttoken();
      return true;
    case tkLPAREN:
      nexttoken();
      require(expr(), esParenExpr);
      expect(tkRPAREN, msgMissingRParen, esParenClose);
      nexttoken();
      return true;
    default: return false;
  }
}

// A primary, possibly behind one unary operator.
bool unary() {
  int code = 0;
  switch (token) {
    case tkSTAR: code = tkDEREF; break;
    case tkMINUS: code = tkMINUS; break;
    case tkNOT: code = tkLNOT; break;
    case tkAMP:
      nexttoken();
      expect(tkIDEN, msgMissingIden, esAddrName);
      spush(tokbuftext());
      nexttoken();
      varref();
      mkunary(tkADDR);
      return true;
    default: return primary();
  }
  nexttoken();
  require(primary(), esUnaryOperand);
  mkunary(code);
  return true;
}

// Reduces every waiting operator that binds at least as strongly as code, then lets
// code wait: equal priorities group to the left.
void binop(int code) {
  while (priority(oppeek()) >= priority(code)) mkbinary(oppop());
  oppush(code);
}

bool expr() {
  if (!unary()) return false;
  oppush(tkBOTTOM);
  while (isbinop(token)) {
    binop(token);
    nexttoken();
    require(unary(), esBinaryOperand);
  }
  while (oppeek() != tkBOTTOM) mkbinary(oppop());
  oppop();
  return true;
}

// ---------------------------------------------------------------- statements

bool stmt();
bool simplestmt();

// The rest of an assignment whose target is on the stack.
void assigntail() {
  nexttoken();
  require(expr(), esAssignValue);
  expect(tkSEMI, msgMissingSemi, esAssignEnd);
  mkassign();
  nexttoken();
}

// After a name at the start of a statement: a call, or an assignment to an element or
// a variable.
bool namestmt() {
  switch (token) {
    case tkLPAREN:
      ppush(listMarker);
      nexttoken();
      arglist();
      expect(tkRPAREN, msgMissingRParen, esCallStmtClose);
      nexttoken();
      expect(tkSEMI, msgMissingSemi, esCallStmtEnd);
      mkcall(spop());
      nexttoken();
      return true;
    case tkLBRACKET:
      nexttoken();
      require(expr(), esElemIndexExpr);
      expect(tkRBRACKET, msgMissingRBracket, esElemIndexClose);
      nexttoken();
      expect(tkEQ, msgMissingEq, esElemAssign);
      mkvec(spop());
      assigntail();
      return true;
    case tkEQ:
      dovar(spop());
      assigntail();
      return true;
    default: return false;
  }
}

bool retexpr() {
  if (token == tkSEMI) {
    ppush(nil);
  } else if (expr()) {
    expect(tkSEMI, msgMissingSemi, esReturnEnd);
  } else {
    return false;
  }
  mkreturn();
  nexttoken();
  return true;
}

// One item or more, strings or expressions, without a trailing comma.
bool printlist() {
  for (bool first = true;; first = false) {
    if (token == tkSTRING) {
      mkstr();
      nexttoken();
    } else if (!expr()) {
      if (first) return false;
      require(false, esPrintItem);
    }
    if (token != tkCOMMA) return true;
    nexttoken();
  }
}

// "( expr )" after if or while; the sites are the statement's: open, condition, close.
void condition(ErrorSite open) {
  nexttoken();
  expect(tkLPAREN, msgMissingLParen, open);
  nexttoken();
  require(expr(), static_cast<ErrorSite>(open + 1));
  expect(tkRPAREN, msgMissingRParen, static_cast<ErrorSite>(open + 2));
  nexttoken();
}

void ifstmt() {
  condition(esIfOpen);
  require(stmt(), esIfBody);
  if (token == tkELSE) {
    nexttoken();
    require(stmt(), esElseBody);
    mkifelse();
  } else {
    mkif();
  }
}

void whilestmt() {
  condition(esWhileOpen);
  require(stmt(), esWhileBody);
  mkwhile();
}

void printstmt() {
  nexttoken();
  expect(tkLPAREN, msgMissingLParen, esPrintOpen);
  ppush(listMarker);
  nexttoken();
  require(printlist(), esPrintList);
  expect(tkRPAREN, msgMissingRParen, esPrintClose);
  nexttoken();
  expect(tkSEMI, msgMissingSemi, esPrintEnd);
  mkprint();
  nexttoken();
}

void syscallstmt() {
  nexttoken();
  expect(tkLPAREN, msgMissingLParen, esSyscallOpen);
  nexttoken();
  expect(tkNUMBER, msgMissingNumber, esSyscallNumber);
  const std::int32_t n = numvalue();
  nexttoken();
  expect(tkCOMMA, msgMissingComma, esSyscallComma);
  nexttoken();
  require(expr(), esSyscallExpr);
  expect(tkRPAREN, msgMissingRParen, esSyscallClose);
  nexttoken();
  expect(tkSEMI, msgMissingSemi, esSyscallEnd);
  mksyscall(n);
  nexttoken();
}

// "* name = expr ;": an assignment through a pointer.
void derefstmt() {
  nexttoken();
  expect(tkIDEN, msgMissingIden, esDerefName);
  dovar(tokbuftext());
  mkunary(tkDEREF);
  nexttoken();
  expect(tkEQ, msgMissingEq, esDerefAssign);
  nexttoken();
  require(expr(), esDerefValue);
  expect(tkSEMI, msgMissingSemi, esDerefEnd);
  mkassign();
  nexttoken();
}

bool parsestmt();

// A simple statement; while recording, its tree keeps the place of its first token.
bool simplestmt() {
  if (!recording) return parsestmt();
  const Place place{lineno, tokcol};
  if (!parsestmt()) return false;
  notestatement(ppeek(), place);
  return true;
}

bool parsestmt() {
  switch (token) {
    case tkIDEN:
      spush(tokbuftext());
      nexttoken();
      require(namestmt(), esNameStmt);
      return true;
    case tkSTAR: derefstmt(); return true;
    case tkSEMI:
      ppush(nil);
      nexttoken();
      return true;
    case tkIF: ifstmt(); return true;
    case tkWHILE: whilestmt(); return true;
    case tkRETURN:
      nexttoken();
      require(retexpr(), esReturnValue);
      return true;
    case tkPRINT: printstmt(); return true;
    case tkSYSCALL: syscallstmt(); return true;
    default: return false;
  }
}

// A block holds simple statements only.
bool block() {
  if (token != tkLBRACE) return false;
  ppush(listMarker);
  nexttoken();
  while (simplestmt()) {
  }
  mkblock();
  expect(tkRBRACE, msgMissingRBrace, esBlockEnd);
  nexttoken();
  return true;
}

bool stmt() { return block() || simplestmt(); }

// ---------------------------------------------------------------- declarations

// The formal parameters; the list may be empty and may end with a comma.
void formals() {
  while (token == tkIDEN) {
    declformal(tokbuftext());
    nexttoken();
    if (token != tkCOMMA) return;
    nexttoken();
  }
}

// "( formals ) body" of a function or macro whose name is on the string stack.
void definition(void (*finish)()) {
  nformal = 0;
  nexttoken();
  formals();
  expect(tkRPAREN, msgMissingRParen, esParamsClose);
  ppush(declfunc(spop(), nformal));
  nexttoken();
  require(stmt(), esDefBody);
  finish();
}

// After a name at the top level: scalars, an array, or a function.
bool globaldecl() {
  switch (token) {
    case tkCOMMA:
    case tkSEMI:
      noteglobal(declscalar(spop()));
      nexttoken();
      return true;
    case tkLBRACKET: {
      nexttoken();
      expect(tkNUMBER, msgMissingNumber, esArraySize);
      const std::int32_t size = numvalue();
      nexttoken();
      expect(tkRBRACKET, msgMissingRBracket, esArrayClose);
      noteglobal(declarray(spop(), size));
      nexttoken();
      require(token == tkCOMMA || token == tkSEMI, esArrayEnd);
      nexttoken();
      return true;
    }
    case tkLPAREN: definition(mkfun); return true;
    default: return false;
  }
}

// After def and a name: a constant or a macro.
bool defdecl() {
  switch (token) {
    case tkNUMBER: {
      const std::int32_t value = numvalue();
      declconst(spop(), value);
      nexttoken();
      expect(tkSEMI, msgMissingSemi, esConstEnd);
      nexttoken();
      return true;
    }
    case tkLPAREN: definition(mkmac); return true;
    default: return false;
  }
}

bool topdecl() {
  defplace = Place{lineno, tokcol};
  switch (token) {
    case tkIDEN:
      spush(tokbuftext());
      nexttoken();
      require(globaldecl(), esGlobalDecl);
      return true;
    case tkDEF:
      nexttoken();
      expect(tkIDEN, msgMissingIden, esDefName);
      defplace = Place{lineno, tokcol};
      spush(tokbuftext());
      nexttoken();
      require(defdecl(), esDefDecl);
      return true;
    default: return false;
  }
}

}  // namespace

std::string_view lastname() { return popped; }

bool program() {
  while (topdecl()) {
  }
  return token == tkEOF;
}

void resetparser() {
  errsite = esNone;
  dropmain = false;
  popped = {};
  defplace = Place{};
  pstack.fill(0);
  npstack = 0;
  for (auto& slot : sstack) slot.fill('\0');
  slength.fill(0);
  nsstack = 0;
  opstack.fill(0);
  nopstack = 0;
}

}  // namespace compiler
