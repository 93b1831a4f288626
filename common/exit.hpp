// How a run of any of the three programs ends early: its one error routine prints the
// message and throws Exit with the run's exit status. Only a program's main (and the tests,
// the fuzz targets and the programs that run the others in-process) catch it, so what a user
// sees is the same as the process ending at that point.
#pragma once

namespace vorn {

struct Exit {
  int status;  // compile ends with -1, vornax and vornsim with 1
};

}  // namespace vorn
