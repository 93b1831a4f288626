// The output file names, made from the input path.
#pragma once

#include <string>
#include <string_view>

namespace vornax {

// The input path up to the first "." of its last component (or all of it when that
// component has none), followed by ".obj" and by "-lis.txt".
std::string objectnamefor(std::string_view input);
std::string listingnamefor(std::string_view input);

// Sets as.objname and as.lisname to those names.
void makenames(std::string_view input);

}  // namespace vornax
