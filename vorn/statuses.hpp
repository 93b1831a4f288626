// vorn's exit statuses, the same for every command that reaches them.
#pragma once

namespace vorn {

enum Status : int {
  statusOk = 0,
  statusCompile = 1,  // a compile error, an error of the checks, a warning under --werror
  statusAssemble = 2,
  statusRuntime = 3,
  statusLimit = 4,
  statusUsage = 5,  // a bad command line, a file that is missing, unreadable or refused
};

}  // namespace vorn
