// The three programs' stages run in this process on text in memory: compile's standard
// output and exit status for a source, vornax's messages, object file and listing for an
// assembly text. No child process and no file: what each library writes goes to a stream
// in memory, and what it reads comes from one.
#pragma once

#include <string>
#include <string_view>

namespace toolchain {

struct Compiled {
  std::string text;  // compile's standard output: the assembly text, or what it wrote before its message
  int status = 0;    // compile's exit status: 0, or -1 after a message
};

struct Assembled {
  std::string messages;  // vornax's standard output (empty after success)
  int status = 0;        // 0, or 1 after a message
  std::string object;    // the object file as vornax would write it; empty after a failure
  std::string listing;   // the listing, as far as pass 1 wrote it
};

// compile on a source's text.
Compiled compiletext(std::string_view source);

// vornax on an assembly text.
Assembled assembletext(std::string_view text);

}  // namespace toolchain
