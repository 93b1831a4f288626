/*
 * Derives both output names from the input path.
 */
#include "names.hpp"

#include <string>

#include "asmstate.hpp"

namespace vornax {

void makenames(std::string_view input) {
  const std::size_t slash = input.rfind('/');
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  // Searching past the last slash spares folder dots: a.b/prog.v1.s gives a.b/prog; without a dot,
  // npos keeps everything.
  const std::size_t dot = input.find('.', from);
  const std::string base{input.substr(0, dot)};
  as.objname = base + ".obj";
  as.lisname = base + "-lis.txt";
}

}  // namespace vornax
