// Every message the simulator can print, each written once: fail prints the loader's as they
// stand (a line end only where one is written here), simerror the run's in its line
// "error: <text> at <address>". The table after them lists them all for the tests and the
// toolchain.
#pragma once

#include <array>

namespace vornsim {

// ---------------------------------------------------------------- before the run
inline constexpr const char* msgUsage = "usage : vornsim objfile\n";
inline constexpr const char* msgNoInput = "input file not found";
inline constexpr const char* msgNotObject = "not vorn object";  // the file does not begin with the magic number
inline constexpr const char* msgBadObject = "bad object file";  // it breaks the format after that
// ---------------------------------------------------------------- the run
inline constexpr const char* msgUndefineOp = "undefine op";
inline constexpr const char* msgAddressRange = "address out of range";
inline constexpr const char* msgDivideByZero = "divide by zero";
inline constexpr const char* msgBadRegister = "bad register";

// Every message above, for the tests and the toolchain.
inline constexpr std::array messages = {
    msgUsage, msgNoInput, msgNotObject, msgBadObject, msgUndefineOp, msgAddressRange, msgDivideByZero, msgBadRegister,
};

}  // namespace vornsim
