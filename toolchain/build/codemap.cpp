#include "build/codemap.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "build/maps.hpp"

namespace toolchain {

CodeMap::CodeMap(const Program& p) : assembly_(p.kind == Kind::assembly) {
  Disassembly d = disassemble(p.object);
  codestart_ = d.codestart;
  statements_ = std::move(d.code);
  if (p.kind == Kind::object) return;
  std::map<std::string, std::size_t> numbers;
  const std::size_t words = p.assembled.lines.size();
  lines_.resize(words);
  functions_.resize(words);
  for (std::size_t k = 0; k < words; ++k) {
    const std::int32_t addr = codestart_ + static_cast<std::int32_t>(k);
    lines_[k] = p.kind == Kind::source ? sourceof(p, addr).place.line : asmline(p, addr);
    const std::string name = functionat(p, addr);
    if (name.empty()) continue;
    const auto [it, fresh] = numbers.emplace(name, names_.size());
    if (fresh) names_.push_back(name);
    functions_[k] = it->second;
  }
}

std::int64_t CodeMap::index(std::int32_t addr) const {
  const std::int64_t k = static_cast<std::int64_t>(addr) - codestart_;
  return k >= 0 && k < static_cast<std::int64_t>(lines_.size()) ? k : -1;
}

int CodeMap::line(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  return k < 0 ? 0 : lines_[static_cast<std::size_t>(k)];
}

std::size_t CodeMap::function(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  return k < 0 ? 0 : functions_[static_cast<std::size_t>(k)];
}

std::size_t CodeMap::find(std::string_view name) const {
  const std::string wanted = assembly_ ? upper(name) : std::string(name);
  const auto it = std::find(names_.begin() + 1, names_.end(), wanted);
  return it == names_.end() ? 0 : static_cast<std::size_t>(it - names_.begin());
}

std::string_view CodeMap::statement(std::int32_t addr, std::int32_t word) const {
  const std::int64_t k = static_cast<std::int64_t>(addr) - codestart_;
  if (k < 0 || k >= static_cast<std::int64_t>(statements_.size())) return {};
  const CodeStatement& c = statements_[static_cast<std::size_t>(k)];
  return c.word == word ? std::string_view(c.text) : std::string_view();
}

}  // namespace toolchain
