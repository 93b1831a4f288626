#include "build.hpp"

#include <cstdio>
#include <map>

#include "compiler/cells.hpp"
#include "compiler/codegen.hpp"
#include "compiler/driver.hpp"
#include "compiler/layout.hpp"
#include "compiler/lexer.hpp"
#include "compiler/output.hpp"
#include "compiler/parser.hpp"
#include "compiler/symtab.hpp"
#include "isa.hpp"
#include "memfile.hpp"
#include "stages.hpp"

namespace compiler {}  // the compiler's names, whether or not its pieces stand in a namespace
using namespace compiler;

namespace grader {

namespace {

constexpr std::string_view byteordermark = "\xEF\xBB\xBF";

// The places compile's start-up code uses (the driver's own, which it does not export).
constexpr int codeStart = 100;
constexpr int frameStart = 10500;
constexpr int stackStart = 10000;

// Parses one open text to its end into the compiler's tables, as compilesource does.
void parsetext(std::string_view text) {
  resetlexer();
  resetlayout();
  const toolchain::MemIn in(text);
  startsource(in.file());
  startlayout();
  if (!program()) errexit("syntax");
}

// The tree each function and macro holds now, by symbol.
std::map<int, std::int32_t> definitions() {
  std::map<int, std::int32_t> trees;
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symFUNC || symtype(i) == symMACRO) trees[i] = symref(i);
  }
  return trees;
}

// The functions other than main that the main source gave a new tree.
std::string clashes(const std::map<int, std::int32_t>& before) {
  std::string names;
  for (const auto& [i, tree] : before) {
    if (symref(i) != tree && symname(i) != "main") {
      names += (names.empty() ? "" : ", ") + std::string(symname(i));
    }
  }
  return names;
}

// The assembly text after the parse, as the driver writes it: header, start-up, the
// functions, trailer. The driver's own pieces are not exported; the code of the functions
// is the code generator's, written to the same sink in order.
void writeprogram(std::FILE* sink) {
  std::fputs(".symbol\n fp 30\n sp 29\n retval 28\n rads 27\n", sink);
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symSCALAR || symtype(i) == symARRAY) {
      std::fprintf(sink, " %.*s %d\n", static_cast<int>(symname(i).size()), symname(i).data(), symref(i));
    }
  }
  std::fprintf(sink, ".code %d\n mov fp #%d\n mov sp #%d\n jal rads main\n trap r0 #0\n", codeStart, frameStart,
               stackStart);
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symFUNC) genex(symref(i));
  }
  std::fprintf(sink, ".data %d\n.end\n", isa::dataStart);
}

// The last line a stage printed, for a message.
std::string lastline(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// compile on the submission, then on the main source in the same tables; "" when both
// parsed, else what went wrong.
std::string compilewithmain(std::string_view source, const std::string& mainsource, toolchain::Compiled& result) {
  toolchain::MemOut out;
  resetcompiler();
  setoutput(out.file());
  std::string message;
  bool inmain = false;
  try {
    parsetext(source);
    const auto before = definitions();
    inmain = true;
    parsetext(mainsource);
    if (const std::string names = clashes(before); !names.empty()) {
      message = "the test's main defines " + names + ", which the submission defines too: rename it in the test";
    } else {
      writeprogram(out.file());
    }
  } catch (const vorn::Exit& e) {
    result.status = e.status;
  }
  result.text = out.text();
  if (message.empty() && result.status != 0) {
    const std::string last = lastline(result.text);
    message = inmain ? "the test's main does not compile with the submission: " + last
                     : "the submission does not compile: " + last;
  }
  if (!message.empty() && result.status == 0) result.status = errorStatus;
  return message;
}

// The argument count of every call against its callee's parameters.
int arityfaults(int tree) {
  int faults = 0;
  if (tree == nil || isatom(tree)) return 0;
  if (isatomof(head(tree), atOP, tkCALL)) {
    const int callee = tail(second(tree));
    int args = 0;
    for (int a = tail(tail(tree)); a != nil && !isatom(a); a = tail(a)) ++args;
    if ((symtype(callee) == symFUNC || symtype(callee) == symMACRO) && args != symarity(callee)) ++faults;
  }
  for (int p = tree; p != nil && !isatom(p); p = tail(p)) faults += arityfaults(head(p));
  return faults;
}

}  // namespace

Built buildfortest(std::string_view path, toolchain::Kind kind, std::string_view source,
                   const std::optional<std::string>& mainsource) {
  Built b;
  if (kind != toolchain::Kind::source) {
    b.program = toolchain::build(path, kind, source);
    if (mainsource) {
      b.program.failed = toolchain::Stage::compile;
      b.message = "a test with 'call' or 'main' needs the submission's source (.vn)";
    } else if (b.program.failed == toolchain::Stage::assemble) {
      b.message = "the assembler refuses the submission: " + lastline(b.program.assembled.messages);
    }
    return b;
  }
  if (!mainsource) {
    b.program = toolchain::build(path, toolchain::Kind::source, source);
    if (b.program.failed == toolchain::Stage::compile) {
      b.message = "the submission does not compile: " + lastline(b.program.compiled.text);
    }
  } else {
    toolchain::Program& p = b.program;
    p.path = path;
    p.text = source;
    if (p.text.compare(0, byteordermark.size(), byteordermark) == 0) {
      p.bom = true;
      p.text.erase(0, byteordermark.size());
    }
    b.message = compilewithmain(p.text, *mainsource, p.compiled);
    if (!b.message.empty()) {
      p.failed = toolchain::Stage::compile;
      return b;
    }
    p.assembled = toolchain::assembletext(p.compiled.text);
    p.failed = p.assembled.status == 0 ? toolchain::Stage::none : toolchain::Stage::assemble;
    p.object = p.assembled.object;
  }
  if (b.program.failed == toolchain::Stage::compile) return b;
  b.warnings = warningcount(b.program.bom);
  b.globals = globalsof();
  if (b.program.failed == toolchain::Stage::assemble) {
    b.message = "the assembler refuses the compiled program: " + lastline(b.program.assembled.messages);
  }
  return b;
}

int warningcount(bool bom) {
  int warnings = bom ? 1 : 0;
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symFUNC || symtype(i) == symMACRO) warnings += arityfaults(symref(i));
  }
  return warnings;
}

std::vector<Global> globalsof() {
  std::vector<Global> out;
  for (int i = 1; i <= nglobal; ++i) {
    if (symtype(i) == symSCALAR || symtype(i) == symARRAY) {
      out.push_back(Global{std::string(symname(i)), symref(i), symarity(i)});
    }
  }
  return out;
}

}  // namespace grader
