// The output file names, made from the input path.
#pragma once

#include <string_view>

namespace vornax {

// Sets as.objname and as.lisname: the input path up to the first "." of its last
// component (or all of it when that component has none), followed by ".obj" and "-lis.txt".
void makenames(std::string_view input);

}  // namespace vornax
