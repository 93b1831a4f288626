// Runs the assembler in-process on a text: what it printed, the listing and the object file.
#pragma once

#include <cstdio>
#include <string>

#include "asmerror.hpp"
#include "asmstate.hpp"
#include "capture.hpp"
#include "objfile.hpp"
#include "passes.hpp"
#include "symtab.hpp"

struct Assembly {
  int status = 0;
  std::string out;      // everything printed
  std::string listing;  // the listing as far as it was written
  std::string object;   // the object file; empty unless both passes succeeded
};

// The steps of a vornax run, with the files in memory.
inline Assembly assemble(const std::string& text) {
  Capture out, listing, object;
  vornax::asmreset(out.file());
  vornax::as.input = textfile(text);
  vornax::as.listing = listing.file();
  Assembly a;
  try {
    vornax::assemble();
    vornax::writeobject(object.file());
  } catch (const vornax::Exit& e) {
    a.status = e.status;
  }
  std::fclose(vornax::as.input);
  a.out = out.text();
  a.listing = listing.text();
  a.object = object.text();
  return a;
}

// The object line of instruction k (0 for the first), without its line end.
inline std::string codeline(const std::string& object, int k) {
  std::size_t at = 0;
  for (int skip = 0; skip < k + 2 && at != std::string::npos; skip++) {
    at = object.find('\n', at);
    if (at != std::string::npos) at++;
  }
  if (at == std::string::npos) return "<missing>";
  return object.substr(at, object.find('\n', at) - at);
}

// A program whose symbol section defines n names of its own, then runs tail.
inline std::string withnames(int n, const std::string& tail) {
  std::string text = ".symbol\n";
  for (int k = 0; k < n; k++) {
    const std::string number = std::to_string(k);
    text.append("n").append(number).append(" ").append(number).append("\n");
  }
  return text.append(tail);
}
