// The compiler's records in the toolchain's own types: for the toolchain's files that read
// the compiler's tables right after a compilation. Included by .cpp files only.
#pragma once

#include <vector>

#include "build/record.hpp"
#include "compiler/lexer.hpp"
#include "compiler/record.hpp"

namespace toolchain {

inline Place placefrom(const compiler::Place& p) { return Place{p.line, p.column}; }

inline LineOrigin originfrom(const compiler::LineOrigin& o) { return LineOrigin{placefrom(o.place), o.function}; }

inline Definition definitionfrom(const compiler::Definition& d) {
  Definition t{d.symbol, placefrom(d.place), d.params, d.macro, d.body, d.driver, {}};
  for (const compiler::Local& l : d.locals) t.locals.push_back(Local{l.name, l.reg});
  return t;
}

inline std::vector<PieceStart> piecesfrom(const std::vector<compiler::PieceStart>& pieces) {
  std::vector<PieceStart> t;
  t.reserve(pieces.size());
  for (const compiler::PieceStart& p : pieces) t.push_back(PieceStart{p.line, p.offset});
  return t;
}

}  // namespace toolchain
