#include "listing.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "outblock.hpp"
#include "outfile.hpp"

namespace vornax {

void openlisting() {
  // A folder at the name would refuse the rename only at the end: refuse it now, as early
  // as a folder that takes no new file. A link is no folder: it is replaced.
  struct stat st {};
  if (lstat(as.lisname.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) asmerror(msgCannotCreate, as.lisname);
  as.listing = createbeside(as.lisname, as.listtemp);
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
  const bool placed = putinplace(as.listtemp, as.lisname);
  if (failed || closefailed) asmerror(msgCannotWrite, as.lisname);
  if (!placed) asmerror(msgCannotCreate, as.lisname);
}

void keeplisting() {
  if (as.listing == nullptr) return;
  flushlisting();
  std::fclose(as.listing);
  as.listing = nullptr;
  putinplace(as.listtemp, as.lisname);
}

}  // namespace vornax
