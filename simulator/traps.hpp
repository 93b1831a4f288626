// System traps: the simulated program's way to the console, the heap and core 1.
#pragma once

#include <cstdint>

#include "machine.hpp"

namespace vornsim {

// Serves trap `number` raised by core `n` with the value of its register r1.
void dotrap(Machine& m, int n, std::int32_t argument, std::int32_t number);

// The first of `words` fresh heap words, or 0 when the request does not fit below 19999.
std::int32_t heapalloc(Machine& m, std::int32_t words);

}  // namespace vornsim
