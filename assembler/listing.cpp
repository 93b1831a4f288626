#include "listing.hpp"

#include <cstdio>

#include "asmerror.hpp"
#include "asmstate.hpp"

namespace vornax {

void openlisting() {
  as.listing = std::fopen(as.lisname.c_str(), "w");
  if (as.listing == nullptr) asmerror(msgCannotCreate, as.lisname);
}

void listline(std::int32_t addr) {
  std::fprintf(as.listing, "%d: ", addr);
  put(as.listing, as.linecopy.view());
}

void closelisting() {
  if (as.listing == nullptr) return;
  const bool failed = std::ferror(as.listing) != 0;
  const bool closefailed = std::fclose(as.listing) != 0;
  as.listing = nullptr;
  if (failed || closefailed) asmerror(msgCannotWrite, as.lisname);
}

}  // namespace vornax
