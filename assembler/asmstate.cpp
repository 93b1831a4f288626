/*
 * Defines the shared run state; asmreset sets out after clearing everything.
 */
#include "asmstate.hpp"

namespace vornax {

AsmState as;

void asmreset(std::FILE* out) {
  as = AsmState{};
  as.out = out;
}

}  // namespace vornax
