// vornax inputfile: assembles one assembly file into <base>.obj and the listing
// <base>-lis.txt. Every message goes to standard output; the exit status is 1 after an
// error, 0 after success.
#include <csignal>
#include <cstdio>
#include <new>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "listing.hpp"
#include "names.hpp"
#include "objfile.hpp"
#include "passes.hpp"
#include "reader.hpp"
#include "symtab.hpp"

using namespace vornax;

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past a file-size limit fails like any other, instead of ending the run
  // `as` begins in its start state; asmreset, which clears all of it, serves a second run in
  // one process (tests, fuzzing). Not clearing it here spares the start-up a page fault for
  // every page of its tables.
  as.out = stdout;
  int status = 0;
  try {
    if (argc < 2) asmabort(msgUsage);
    openinput(argv[1]);
    makenames(argv[1]);
    openlisting();
    assemble();  // fix-ups filled, data words checked: nothing more can go wrong but the files
    closeinput();
    closelisting();
    saveobject(as.objname);
  } catch (const Exit& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = memoryexhausted();  // a run under a memory limit ends with a message, as any other
  }
  closeinput();
  keeplisting();  // an error ended the run: the listing shows where it stopped
  return asmfinish(status);
}
