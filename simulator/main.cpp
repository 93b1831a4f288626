// vornsim objfile: loads an object file into the vorn machine and runs it.
#include "loader.hpp"
#include "machine.hpp"
#include "messages.hpp"
#include "run.hpp"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  using namespace vornsim;
  std::signal(SIGXFSZ, SIG_IGN);  // a write past a file-size limit fails like any other, instead of ending the run
  int status = 0;
  static Machine machine;  // 80 KB of memory words: kept off the stack
  resetmachine(machine, stdout);
  try {
    if (argc < 2) fail(machine, msgUsage);
    loadobj(machine, argv[1]);
    startstate(machine);
    run(machine);
  } catch (const Exit& e) {
    status = e.status;
  }
  // Output that could not be written is a failed run, whatever the program did.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = errorStatus;
  return status;
}
