// A file's whole text, for every command and the grader: read in binary, refused when it is a
// folder, with the system's words for why it could not be read.
#pragma once

#include <optional>
#include <string>

namespace toolchain {

// The bytes of the file at path; nothing when it cannot be read, and why in `why`
// ("it is a folder", or the system's reason as it reads inside a sentence).
std::optional<std::string> readwhole(const std::string& path, std::string& why);

}  // namespace toolchain
