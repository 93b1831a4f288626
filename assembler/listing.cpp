#include "listing.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "asmerror.hpp"
#include "asmstate.hpp"

namespace vornax {

void openlisting() {
  as.listing = std::fopen(as.lisname.c_str(), "w");
  if (as.listing == nullptr) asmerror(msgCannotCreate, as.lisname);
}

void listline(std::int32_t addr) {
  std::array<char, 16 + pieceMax> entry;  // "%d: " and the line, written at once
  char* end = formatnum(entry.data(), addr);
  *end++ = ':';
  *end++ = ' ';
  const std::string_view line = as.linecopy.view();
  end = std::copy(line.begin(), line.end(), end);
  put(as.listing, std::string_view(entry.data(), static_cast<std::size_t>(end - entry.data())));
}

void closelisting() {
  if (as.listing == nullptr) return;
  const bool failed = std::ferror(as.listing) != 0;
  const bool closefailed = std::fclose(as.listing) != 0;
  as.listing = nullptr;
  if (failed || closefailed) asmerror(msgCannotWrite, as.lisname);
}

}  // namespace vornax
