#include "run/registers.hpp"

#include <array>
#include <string>

#include "isa.hpp"
#include "text/joined.hpp"

namespace toolchain {

namespace {

// Every register's name, built once from the aliases of the instruction set.
const std::array<std::string, isa::regCount>& names() {
  static const std::array<std::string, isa::regCount> table = [] {
    std::array<std::string, isa::regCount> t;
    for (int r = 0; r < isa::regCount; ++r) t[static_cast<std::size_t>(r)] = joined("r", std::to_string(r));
    for (const isa::RegisterAlias& a : isa::aliases) t[static_cast<std::size_t>(a.number)] = a.name;
    return t;
  }();
  return table;
}

}  // namespace

std::string_view regname(int r) { return names()[static_cast<std::size_t>(r)]; }

}  // namespace toolchain
