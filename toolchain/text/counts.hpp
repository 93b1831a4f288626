// Numbers in the words the diagnostics and reports are written in: a count with its
// thousands grouped ("4,812") and a count with its noun ("1 argument", "2 arguments").
#pragma once

#include <string>

namespace toolchain {

// The number in decimal, its digits grouped by threes with commas.
std::string grouped(long long n);

// The number, grouped, and the noun in the singular for 1, else in the plural.
std::string counted(long long n, const char* one, const char* many);

}  // namespace toolchain
