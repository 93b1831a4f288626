#include "listing.hpp"

#include <algorithm>
#include <cstdio>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "outblock.hpp"

namespace vornax {

void openlisting() {
  as.listing = std::fopen(as.lisname.c_str(), "w");
  if (as.listing == nullptr) asmerror(msgCannotCreate, as.lisname);
}

void listline(std::int32_t addr) {
  const std::string_view line = as.linecopy.view();
  char* end = blockroom(as.listblock, as.listing, numberMax + 2 + line.size());  // "%d: " and the line
  end = formatnum(end, addr);
  *end++ = ':';
  *end++ = ' ';
  end = std::copy(line.begin(), line.end(), end);
  blockend(as.listblock, end);
}

void flushlisting() {
  if (as.listblock.len != 0) flushblock(as.listblock, as.listing);
}

void closelisting() {
  flushlisting();
  const bool failed = std::ferror(as.listing) != 0;
  const bool closefailed = std::fclose(as.listing) != 0;
  as.listing = nullptr;
  if (failed || closefailed) asmerror(msgCannotWrite, as.lisname);
}

}  // namespace vornax
