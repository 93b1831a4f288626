// An output file on its way to its name: written into a new file of its own in the same
// folder and renamed over the name when it is done, so that whatever stood at the name (an
// older file, a link and the file it leads to) is never opened for writing.
#pragma once

#include <cstdio>
#include <string>

namespace vornax {

// Creates a new, empty file in the folder of path, open for writing, with the permissions
// a new file gets; its name, of the same length whatever path's length, goes to temp.
// nullptr when the folder takes no new file.
std::FILE* createbeside(const std::string& path, std::string& temp);

// Renames the file temp over path, which may stand there already. False if it cannot be:
// then temp is removed, and path is left as it was.
bool putinplace(const std::string& temp, const std::string& path);

}  // namespace vornax
