// The assembler's one way out of a run: every message it can print, the error routine
// that prints one in the form of the current pass, and the Exit that ends the run.
#pragma once

#include <array>
#include <string_view>

#include "exit.hpp"

namespace vornax {

using vorn::Exit;

inline constexpr int exitFailure = 1;

// Messages, printed exactly as written here.
inline constexpr std::string_view msgUsage = "usage : vornax inputfile";
inline constexpr std::string_view msgNoInput = "input file not found";
inline constexpr std::string_view msgExpectSymbol = "expect .symbol";
inline constexpr std::string_view msgExpectNumber = "expect number";
inline constexpr std::string_view msgNumberRange = "number out of range";
inline constexpr std::string_view msgDuplicateSymbol = "duplicate symbol";
inline constexpr std::string_view msgDuplicateLabel = "duplicate label";
inline constexpr std::string_view msgUndefinedOp = "undefined op";
inline constexpr std::string_view msgUndefineOp = "undefine op";
inline constexpr std::string_view msgCodeRange = "code address out of range";
inline constexpr std::string_view msgDataRange = "data address out of range";
inline constexpr std::string_view msgExpectRegister = "expect register";
inline constexpr std::string_view msgRegisterRange = "register out of range";
inline constexpr std::string_view msgExpectAds = "expect ads";
inline constexpr std::string_view msgExpectConstant = "expect constant";
inline constexpr std::string_view msgUndefineSymbol = "undefine symbol";  // a name in a register position, or a fix-up
inline constexpr std::string_view msgUndefinedSymbol = "undefined symbol";  // a data word
inline constexpr std::string_view msgOutOfMemory = "out of memory";         // more than 999 data words
inline constexpr std::string_view msgMemoryExhausted = "memory exhausted";  // the process ran out of memory
inline constexpr std::string_view msgTooManySymbols = "too many symbols, increase table size\n";
inline constexpr std::string_view msgNameTooLong = "name too long";
inline constexpr std::string_view msgEmptyName = "empty name";
inline constexpr std::string_view msgEndOfFile = "unexpected end of file";
inline constexpr std::string_view msgCannotCreate = "cannot create ";  // followed by the path
inline constexpr std::string_view msgCannotWrite = "cannot write ";    // followed by the path

// Every message above, for the tests and the toolchain.
inline constexpr std::array messages = {
    msgUsage,           msgNoInput,         msgExpectSymbol,  msgExpectNumber,    msgNumberRange,
    msgDuplicateSymbol, msgDuplicateLabel,  msgUndefinedOp,   msgUndefineOp,      msgCodeRange,
    msgDataRange,       msgExpectRegister,  msgRegisterRange, msgExpectAds,       msgExpectConstant,
    msgUndefineSymbol,  msgUndefinedSymbol, msgOutOfMemory,   msgMemoryExhausted, msgTooManySymbols,
    msgNameTooLong,     msgEmptyName,       msgEndOfFile,     msgCannotCreate,    msgCannotWrite,
};

// Prints one line alone ("usage : vornax inputfile", "input file not found") and ends the run.
[[noreturn]] void asmabort(std::string_view line);

// The error routine: while pass 1 reads the text, "line %d error: %s symbol %s\n" with the
// line number, msg and the current token; otherwise "error: %s\n". The listing lines
// still held are written first. Ends the run.
[[noreturn]] void asmerror(std::string_view msg);

// The same with a path after the message ("cannot create prog.obj").
[[noreturn]] void asmerror(std::string_view msg, std::string_view path);

// After the process ran out of memory: "error: memory exhausted" in any pass; gives the
// error status.
int memoryexhausted();

// Flushes the output sink; a failed write turns a successful run into a failed one.
int asmfinish(int status);

}  // namespace vornax
