// compile source: turns one source file into an assembly program on standard output.
#include <csignal>
#include <cstdio>

#include "driver.hpp"
#include "output.hpp"

int main(int argc, char** argv) {
  using namespace compiler;
  std::signal(SIGXFSZ, SIG_IGN);  // a write past a file-size limit fails like any other, instead of ending the run
  setoutput(stdout);
  resetcompiler();
  int status = 0;
  std::FILE* source = opensource(argc, argv);
  if (source == nullptr) {
    status = errorStatus;
  } else {
    try {
      compilesource(source);
    } catch (const Exit& e) {
      status = e.status;
    }
    std::fclose(source);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = errorStatus;
  return status;
}
