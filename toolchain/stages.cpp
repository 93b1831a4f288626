#include "stages.hpp"

#include <cstdio>
#include <cstdlib>

#include "assembler/asmerror.hpp"
#include "assembler/asmstate.hpp"
#include "assembler/listing.hpp"
#include "assembler/objfile.hpp"
#include "assembler/passes.hpp"
#include "assembler/symtab.hpp"
#include "compiler/driver.hpp"
#include "compiler/output.hpp"
#include "exit.hpp"
#include "memfile.hpp"

namespace compiler {}  // namespace compiler
using namespace compiler;

namespace toolchain {

Compiled compiletext(std::string_view source) {
  MemOut out;
  Compiled result;
  resetcompiler();
  setoutput(out.file());
  {
    MemIn in(source);
    try {
      compilesource(in.file());
    } catch (const vorn::Exit& e) {
      result.status = e.status;
    }
  }
  result.text = out.text();
  return result;
}

Assembled assembletext(std::string_view text) {
  MemOut messages;
  MemOut listing;
  MemOut object;
  Assembled result;
  vornax::asmreset(messages.file());
  MemIn in(text);
  vornax::as.input = in.file();
  vornax::as.listing = listing.file();
  try {
    vornax::assemble();
    vornax::flushlisting();
    vornax::writeobject(object.file());
  } catch (const vorn::Exit& e) {
    result.status = e.status;
  }
  vornax::as.input = nullptr;
  vornax::as.listing = nullptr;
  result.messages = messages.text();
  result.listing = listing.text();
  if (result.status == 0) result.object = object.text();
  return result;
}

}  // namespace toolchain
