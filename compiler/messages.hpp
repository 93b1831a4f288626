// Every message the compiler can print, each written once: the driver's lines before any
// source is read, what ends a run while the source is read, and what ends it while the code
// is written. The error routines (failexit, errexit, failat) are given these constants; the
// table after them lists them all for the tests and the toolchain.
#pragma once

#include <array>
#include <string_view>

namespace compiler {

// Messages, printed exactly as written here, each on a line of its own.
// ---------------------------------------------------------------- before the source
inline constexpr std::string_view msgUsage = "usage : compile source";
inline constexpr std::string_view msgCannotOpen = "cannot open : ";  // followed by the path
// ---------------------------------------------------------------- reading the words
// An empty string "", or a string not closed on its line.
inline constexpr std::string_view msgEmptyToken = "lex error token length = 0";
inline constexpr std::string_view msgTokenTooLong = "error token too long > 256 char";
inline constexpr std::string_view msgMemoryExhausted = "memory exhausted";
inline constexpr std::string_view msgIllegalCharacter = "illegal character";  // a NUL or the byte 255
inline constexpr std::string_view msgNameTooLong = "name too long";
inline constexpr std::string_view msgNumberTooLarge = "number too large";
inline constexpr std::string_view msgIndentTooDeep = "indentation too deep";
// ---------------------------------------------------------------- the grammar
inline constexpr std::string_view msgSyntax = "syntax";  // a part that must be there is missing
inline constexpr std::string_view msgMissingSemi = "missing tkSEMI";
inline constexpr std::string_view msgMissingRBrace = "missing tkRBRACE";
inline constexpr std::string_view msgMissingLParen = "missing tkLPAREN";
inline constexpr std::string_view msgMissingRParen = "missing tkRPAREN";
inline constexpr std::string_view msgMissingRBracket = "missing tkRBRACKET";
inline constexpr std::string_view msgMissingIden = "missing tkIDEN";
inline constexpr std::string_view msgMissingNumber = "missing tkNUMBER";
inline constexpr std::string_view msgMissingComma = "missing tkCOMMA";
inline constexpr std::string_view msgMissingEq = "missing tkEQ";
inline constexpr std::string_view msgUnknownFunction = "unknown function";
inline constexpr std::string_view msgDovarExpectVariable = "dovar: expect variable";  // a function's name as a variable
inline constexpr std::string_view msgParserStackOverflow = "parser stack overflow";
inline constexpr std::string_view msgParserStackUnderflow = "parser stack underflow";
inline constexpr std::string_view msgStringStackOverflow = "string stack overflow";
inline constexpr std::string_view msgStringStackUnderflow = "string stack underflow";
inline constexpr std::string_view msgOperatorStackOverflow = "operator stack overflow";
inline constexpr std::string_view msgOperatorStackUnderflow = "operator stack underflow";
inline constexpr std::string_view msgOutOfCells = "out of memory cell";
// ---------------------------------------------------------------- names
inline constexpr std::string_view msgRedefineGlobal = "redefine global name";
inline constexpr std::string_view msgTypeMismatch = "identifier type mismatch";
inline constexpr std::string_view msgDuplicateFormals = "duplicate formal parameters";
inline constexpr std::string_view msgLocalTableFull = "local symbol table full";
inline constexpr std::string_view msgGlobalTableFull = "global symbol table full";
inline constexpr std::string_view msgOutOfDataMemory = "out of data memory";
// ---------------------------------------------------------------- writing the code
inline constexpr std::string_view msgExpectVariable = "expect variable";
inline constexpr std::string_view msgIllegalAddrLocal = "illegal &local";
inline constexpr std::string_view msgTooManyLocals = "too many locals";
inline constexpr std::string_view msgOutOfRegisters = "out of registers";
inline constexpr std::string_view msgSyscallRange = "syscall number out of range";
inline constexpr std::string_view msgMacroTooDeep = "macro expansion too deep";
inline constexpr std::string_view msgExpectOperator = "genex: expect operator";
inline constexpr std::string_view msgUnknownOp = "unknown op\n";  // an empty line follows it

// What stands before "unknown op" on its line, followed by the tree's kind and a blank
// ("op N line L near 'T' : unknown op"): part of that message, no message of its own.
inline constexpr std::string_view unknownOpKind = "op ";

// Every message above, for the tests and the toolchain.
inline constexpr std::array messages = {
    msgUsage,
    msgCannotOpen,
    msgEmptyToken,
    msgTokenTooLong,
    msgMemoryExhausted,
    msgIllegalCharacter,
    msgNameTooLong,
    msgNumberTooLarge,
    msgIndentTooDeep,
    msgSyntax,
    msgMissingSemi,
    msgMissingRBrace,
    msgMissingLParen,
    msgMissingRParen,
    msgMissingRBracket,
    msgMissingIden,
    msgMissingNumber,
    msgMissingComma,
    msgMissingEq,
    msgUnknownFunction,
    msgDovarExpectVariable,
    msgParserStackOverflow,
    msgParserStackUnderflow,
    msgStringStackOverflow,
    msgStringStackUnderflow,
    msgOperatorStackOverflow,
    msgOperatorStackUnderflow,
    msgOutOfCells,
    msgRedefineGlobal,
    msgTypeMismatch,
    msgDuplicateFormals,
    msgLocalTableFull,
    msgGlobalTableFull,
    msgOutOfDataMemory,
    msgExpectVariable,
    msgIllegalAddrLocal,
    msgTooManyLocals,
    msgOutOfRegisters,
    msgSyscallRange,
    msgMacroTooDeep,
    msgExpectOperator,
    msgUnknownOp,
};

}  // namespace compiler
