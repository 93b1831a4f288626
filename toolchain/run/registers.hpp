// The names vorn shows registers by: the compiled programs' roles where the calling
// convention gives one (r27 rads, r28 retval, r29 sp, r30 fp), rN for every other.
#pragma once

#include <string_view>

namespace toolchain {

// The name of register r (0..31).
std::string_view regname(int r);

}  // namespace toolchain
