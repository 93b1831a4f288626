// Every message of the three programs in plain words, with what to do about it: one table,
// keyed by the program, the form the message is printed in and its text, and where one text
// has several causes, by the cause (for the compiler's parser, the grammar's site of the
// message). A test holds the table against the messages in the three libraries' sources.
#pragma once

#include <span>
#include <string_view>

#include "compiler/parser.hpp"

namespace toolchain {

enum class Tool { compile, vornax, vornsim };

// How a program prints a message.
enum class Form {
  plain,    // the text alone on its line
  located,  // compile's "line %d near '%s' : %s"
  pass1,    // vornax's "line %d error: %s symbol %s", while it reads the text
  error,    // vornax's "error: %s", before and after reading
  fixup,    // vornax's pass-2 "NAME error: undefine symbol"
  runtime,  // vornsim's "error: %s at %d"
};

// Causes of one text that the printed message alone does not tell apart.
enum class Cause {
  any,
  emptystring,     // lex error token length = 0: ""
  unclosedstring,  // lex error token length = 0: no closing quote on the line
  fetch,           // address out of range: the instruction's own address
  load,            // ... a load's
  store,           // ... a store's
  push,            // ... a push's
  pop,             // ... a pop's
  string,          // ... the string trap 3 prints
};

struct Message {
  Tool tool;
  Form form;
  std::string_view text;  // as the program passes it, without a line end of its own
  compiler::ErrorSite site;
  Cause cause;
  std::string_view wording;  // plain words; {name} is the name at fault, {token} the token
  std::string_view hint;     // what to do
};

// The whole table.
std::span<const Message> messages();

// The row of a message; nullptr when there is none (which the test of the table rules out
// for every message the programs print).
const Message* findmessage(Tool tool, Form form, std::string_view text, compiler::ErrorSite site = compiler::esNone,
                           Cause cause = Cause::any);

}  // namespace toolchain
