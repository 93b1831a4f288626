#include "names.hpp"

#include "asmstate.hpp"

namespace vornax {

namespace {

// The input path up to the first "." of its last component.
std::string_view basepath(std::string_view input) {
  const std::size_t slash = input.rfind('/');
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  return input.substr(0, input.find('.', from));
}

}  // namespace

std::string objectnamefor(std::string_view input) { return std::string(basepath(input)) + ".obj"; }

std::string listingnamefor(std::string_view input) { return std::string(basepath(input)) + "-lis.txt"; }

void makenames(std::string_view input) {
  as.objname = objectnamefor(input);
  as.lisname = listingnamefor(input);
}

}  // namespace vornax
