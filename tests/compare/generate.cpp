// generate DIR COUNT SEED: writes COUNT inputs of each kind into DIR, the same ones for the
// same seed on every machine: sources (gN.vn), assembly texts (gN.s) and object files
// (gN.obj) made from the languages' own pieces, mostly well formed and often not, plus
// mutants (mN.*) of the files named on standard input, one path a line, with bytes flipped,
// lines cut and doubled, and the bytes the readers treat specially (NUL, 255, CR, tab) put in.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// SplitMix64: small, and defined by its few lines, not by a library.
struct Random {
  // The whole generator is this one number. Each draw moves it on, so one draw more or less
  // anywhere changes everything generated after it.
  std::uint64_t state;
  std::uint64_t next() {
    // The state only steps by a constant; the mixing below works on the copy z. Unsigned
    // arithmetic wraps at 64 bits by definition, so overflow is part of the method.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // below(100) yields 0 to 99, so 0 percent never holds and 100 always does. A draw is used up
  // either way.
  bool chance(int percent) { return below(100) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    // The list must not be empty: below(0) returns 0, and there would be no item 0 to refer to.
    // Callers with a list that may be empty test it first.
    return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
  }
};

// A number as the programs meet them: small ones mostly, then the edges of 16 and 32 bits.
std::string number(Random& r) {
  // Kept as text because the last two do not fit a 32-bit int.
  static const std::vector<std::string> edges = {"0",     "1",     "32767",      "32768",      "65535",
                                                 "65536", "70000", "2147483647", "2147483648", "99999999999"};
  if (r.chance(15)) return r.pick(edges);
  // The inner draw chooses the range first: four times in five 0 to 19, otherwise 0 to 4999. No
  // number is negative; a minus sign comes from primary().
  return std::to_string(r.below(r.chance(80) ? 20 : 5000));
}

// ---------------------------------------------------------------- sources

struct SourceGen {
  // A reference, so that successive programs continue one random sequence instead of repeating it.
  Random& r;
  std::vector<std::string> globals;
  std::vector<std::string> arrays;
  std::vector<std::string> functions;  // declared so far, with their parameter counts
  std::vector<int> arity;
  std::vector<std::string> locals;
  // How many expr() calls are open. It limits operators and calls, which would otherwise multiply
  // the text at every level.
  int depth = 0;

  std::string name() {
    static const std::vector<std::string> names = {"a", "b", "i", "n", "x", "y", "sum", "count", "p", "t"};
    // The fallback list is used without looking at what is declared, so a program may read a name
    // it never set.
    if (!locals.empty() && r.chance(60)) return r.pick(locals);
    if (!globals.empty() && r.chance(50)) return r.pick(globals);
    return r.pick(names);
  }

  // Needs at least one declared function. In 15 of 100 calls the argument count is drawn anew from
  // 0 to 3, so it may not match the declaration.
  std::string call() {
    const int k = r.below(static_cast<int>(functions.size()));
    std::string s = functions[static_cast<std::size_t>(k)] + "(";
    const int n = r.chance(85) ? arity[static_cast<std::size_t>(k)] : r.below(4);
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + expr();
    return s + ")";
  }

  std::string primary() {
    switch (r.below(10)) {
      case 0:
      case 1: return number(r);
      case 2:
        if (!arrays.empty()) return r.pick(arrays) + "[" + expr() + "]";
        return name();
      case 3:
        if (!functions.empty() && depth < 3) return call();
        return name();
      case 4: return "(" + expr() + ")";
      case 5: return "-" + (r.chance(50) ? name() : number(r));  // one unary operator only
      case 6: return (r.chance(50) ? "!" : "*") + name();
      // Only plain globals have their address taken; arrays are kept in a list of their own.
      case 7: return globals.empty() ? name() : "&" + r.pick(globals);
      default: return name();
    }
  }

  std::string expr() {
    static const std::vector<std::string> ops = {"+",  "-", "*",  "/",  "%",  "==", "!=", "<",
                                                 "<=", ">", ">=", "<<", ">>", "&&", "||"};
    // Operators are added only up to depth 3 and calls only up to depth 2. Deeper down an
    // expression is a single primary, which nests again through an index or parentheses in at most
    // two cases of ten, so the recursion dies out without a hard limit.
    ++depth;
    std::string s = primary();
    while (depth < 4 && r.chance(40)) s += " " + r.pick(ops) + " " + primary();
    --depth;
    return s;
  }

  void statement(std::string& out, const std::string& indent, int level) {
    // Cases 6 to 9 are the ones that hold blocks. Drawing from 0 to 5 above level 2 leaves them
    // out, so a function body at level 1 nests at most to level 3.
    const int k = r.below(level > 2 ? 6 : 10);
    switch (k) {
      case 0:
      case 1:
      case 2: {
        std::string target = name();
        if (r.chance(20) && !arrays.empty()) target = r.pick(arrays) + "[" + expr() + "]";
        // The target is recorded before the right-hand side is made, so that side may already use
        // it, as in x = x + 1 for an x not set before.
        if (std::find(locals.begin(), locals.end(), target) == locals.end() && r.chance(50)) {
          locals.push_back(target);
        }
        out += indent + target + " = " + expr() + "\n";
        break;
      }
      case 3: {
        // The doubled backslash puts the two characters \n into the source text, not a line break,
        // which would split the statement.
        std::string items = r.chance(50) ? "\"" + std::string(r.chance(50) ? "v=" : "\\n") + "\", " : "";
        out += indent + "print(" + items + expr() + ", \"\\n\")\n";
        break;
      }
      case 4: out += indent + "return " + (r.chance(30) ? "" : expr()) + "\n"; break;
      case 5:
        if (!functions.empty()) {
          out += indent + call() + "\n";
        } else {
          out += indent + "syscall(1, " + expr() + ")\n";
        }
        break;
      case 6:
      case 7:
        out += indent + "if (" + expr() + ")\n";
        block(out, indent + "  ", level + 1);
        if (r.chance(40)) {
          out += indent + "else\n";
          block(out, indent + "  ", level + 1);
        }
        break;
      default: {
        // A loop that ends: a counter that runs up to a small bound.
        const std::string c = "k" + std::to_string(level);
        // The counter's name carries the level, so a loop nested in this one counts in another
        // variable: k2 inside k1. name() never yields a k name, so no assignment in the body
        // resets it.
        out += indent + c + " = 0\n";
        out += indent + "while (" + c + " < " + std::to_string(r.below(6)) + ")\n";
        block(out, indent + "  ", level + 1);
        // Written after the block at the body's own indentation, which makes it the loop's last
        // statement even when the block ends in a nested if.
        out += indent + "  " + c + " = " + c + " + 1\n";
        break;
      }
    }
  }

  void block(std::string& out, const std::string& indent, int level) {
    // At least one statement, so that no if, else, while or function is left without a body.
    const int n = 1 + r.below(4);
    for (int i = 0; i < n; ++i) statement(out, indent, level);
  }

  std::string program() {
    std::string out;
    const int nglobals = r.below(5);
    for (int i = 0; i < nglobals; ++i) {
      const std::string g = "g" + std::to_string(i);
      if (r.chance(30)) {
        out += g + "[" + std::to_string(1 + r.below(20)) + "]\n";
        arrays.push_back(g);
      } else {
        out += g + "\n";
        globals.push_back(g);
      }
    }
    if (r.chance(30)) out += "def LIMIT " + number(r) + "\n";
    if (r.chance(20)) out += "def twice(v)\n  return v + v\n";
    if (r.chance(15)) out += "asm()\n  ;\n";
    const int nfunctions = r.below(4);
    for (int i = 0; i <= nfunctions; ++i) {
      // The loop runs once more than nfunctions, and that last round is main: with nfunctions 2 it
      // writes f0, f1, main.
      const bool ismain = i == nfunctions;
      const std::string f = ismain ? "main" : "f" + std::to_string(i);
      const int params = ismain ? 0 : r.below(4);
      // Names assigned in one function must not count as locals of the next; the globals and
      // functions stay.
      locals.clear();
      std::string header = f + "(";
      for (int p = 0; p < params; ++p) {
        const std::string v = "p" + std::to_string(p);
        header += (p ? ", " : "") + v;
        locals.push_back(v);
      }
      out += header + ")\n";
      // Entered before the body is made, so a function may call itself and those above it, but
      // none that follow.
      functions.push_back(f);
      arity.push_back(params);
      block(out, "  ", 1);
      if (r.chance(10)) out += "  asm(\"trap r0 #1\")\n";
    }
    if (r.chance(10)) out += "\n";  // a trailing empty line
    return out;
  }
};

// ---------------------------------------------------------------- assembly

std::string asmregister(Random& r) {
  static const std::vector<std::string> names = {"fp", "sp", "retval", "rads", "r0", "R31", "r32", "x"};
  // One register in ten comes from the list, which also holds an upper-case spelling, a number
  // past r31 and a name that .symbol does not define.
  if (r.chance(10)) return r.pick(names);
  return "r" + std::to_string(r.below(32));
}

// Reaches two numbers past the defined labels: with labels 3 it yields l0 to l4, and l3 and l4 are
// defined nowhere.
std::string asmlabel(Random& r, int labels) { return "l" + std::to_string(r.below(labels + 2)); }

std::string assembly(Random& r) {
  static const std::vector<std::string> alu = {"add", "sub", "mul", "div", "and", "or",  "xor", "eq",
                                               "ne",  "lt",  "le",  "gt",  "ge",  "shl", "shr", "mod"};
  std::string out = r.chance(97) ? ".symbol\n" : ".code\n";
  out += " fp 30\n sp 29\n retval 28\n rads 27\n";
  if (r.chance(40)) out += " n " + number(r) + "\n";
  out += ".code " + std::string(r.chance(90) ? "100" : number(r)) + "\n";
  out += " mov fp #10500\n mov sp #10000\n";
  const int labels = r.below(6);
  const int n = r.below(40);
  // Labels are defined in rising order, and those left over follow the last instruction. Each of
  // the l labels below the count is thus defined once, and jumps go both forward and back.
  int defined = 0;
  for (int i = 0; i < n; ++i) {
    if (defined < labels && r.chance(20)) out += ":l" + std::to_string(defined++) + "\n";
    switch (r.below(12)) {
      case 0: out += " ld " + asmregister(r) + " @" + number(r) + " " + asmregister(r) + "\n"; break;
      case 1: out += " st " + asmregister(r) + " +" + asmregister(r) + " " + asmregister(r) + "\n"; break;
      // The label d0 is written in only half of the texts, so this operand may be undefined.
      case 2: out += " ld " + asmregister(r) + " " + (r.chance(50) ? "d0" : number(r)) + "\n"; break;
      case 3: out += " mov " + asmregister(r) + " #" + number(r) + "\n"; break;
      case 4: out += " mov " + asmregister(r) + " " + asmregister(r) + "\n"; break;
      case 5: out += " " + r.pick(alu) + " " + asmregister(r) + " " + asmregister(r) + " #" + number(r) + "\n"; break;
      case 6:
        out += " " + r.pick(alu) + " " + asmregister(r) + " " + asmregister(r) + " " + asmregister(r) + "\n";
        break;
      case 7: out += " jmp " + asmlabel(r, labels) + "\n"; break;
      case 8:
        out += " " + std::string(r.chance(50) ? "jt " : "jf ") + asmregister(r) + " " + asmlabel(r, labels) + "\n";
        break;
      case 9: out += " trap " + asmregister(r) + " #" + std::to_string(r.below(17)) + "\n"; break;
      case 10: out += " " + std::string(r.chance(50) ? "push" : "pop") + " sp " + asmregister(r) + "\n"; break;
      default: out += " ; a comment " + number(r) + "\n"; break;
    }
  }
  while (defined < labels) out += ":l" + std::to_string(defined++) + "\n";
  out += " trap r0 #0\n";
  out += ".data " + std::string(r.chance(90) ? "5000" : number(r)) + "\n";
  if (r.chance(50)) out += ":d0\n";  // a label in the data section is a name
  const int words = r.below(8);
  for (int i = 0; i < words; ++i) out += " " + (r.chance(70) ? number(r) : asmlabel(r, labels)) + "\n";
  out += r.chance(95) ? ".end\n" : "";
  return out;
}

// ---------------------------------------------------------------- object files

std::string objectfile(Random& r) {
  std::string out = r.chance(95) ? "586417,\n" : std::to_string(r.below(600000)) + ",\n";
  // One start in ten lies between -5 and 20004.
  const int start = r.chance(90) ? 100 : r.below(20010) - 5;
  // A count below zero still goes into the header, but the loop then writes no instruction.
  const int count = r.chance(95) ? r.below(30) : -r.below(5);
  out += std::to_string(start) + ", " + std::to_string(count) + ",\n";
  for (int i = 0; i < count; ++i) {
    // The wider draw reaches 69, past 63, the largest op that its six bits hold.
    const int op = r.chance(90) ? r.below(54) : r.below(70);
    // The wider draw runs from -70000 to 69999, past both ends of a signed 16-bit field.
    const int imm = r.chance(80) ? r.below(40) : r.below(140000) - 70000;
    out += std::to_string(op) + ", " + std::to_string(r.below(32)) + ", " + std::to_string(r.below(32)) + ", " +
           std::to_string(imm) + ",\n";
  }
  if (r.chance(5)) return out;  // cut off
  out += std::to_string(r.chance(90) ? 5000 : r.below(20010)) + ", ";
  const int data = r.below(6);
  out += std::to_string(data) + ",\n";
  for (int i = 0; i < data; ++i) out += std::to_string(r.below(300) - 100) + ", \n";
  return out + "0\n";
}

// ---------------------------------------------------------------- mutants

std::string mutate(Random& r, std::string text) {
  static const std::vector<char> special = {'\0', '\xff', '\r', '\t', '\n', ' ', '"', '/', ';', '#', '\x80'};
  const int edits = 1 + r.below(4);
  // Each edit works on the result of the one before. An erase can empty the text, and then no
  // position is left to draw.
  for (int e = 0; e < edits && !text.empty(); ++e) {
    const auto at = static_cast<std::size_t>(r.below(static_cast<int>(text.size())));
    switch (r.below(5)) {
      // A NUL put in here reaches the file, since std::string keeps its own length and is written
      // by it.
      case 0: text[at] = r.pick(special); break;
      case 1: text.insert(at, 1, r.pick(special)); break;
      // erase() stops at the end of the text, so the count may reach past it.
      case 2: text.erase(at, static_cast<std::size_t>(1 + r.below(8))); break;
      case 3: text.insert(at, static_cast<std::size_t>(190 + r.below(820)), r.chance(50) ? 'x' : ' '); break;
      default: {
        // Copies from the chosen position to the line's end: position 1 of "abc" gives "abc" and
        // then "bc". Without a later line end the edit does nothing.
        const std::size_t end = text.find('\n', at);
        if (end != std::string::npos) text.insert(at, text.substr(at, end - at + 1));  // a doubled line
        break;
      }
    }
  }
  return text;
}

// Binary mode keeps CR and LF as they are. The folder must exist, since ofstream creates none.
void writefile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: generate DIR COUNT SEED < files-to-mutate\n");
    return 2;
  }
  const std::string dir = argv[1];
  // std::stoi and std::stoull throw on text that does not start with a number, which ends the
  // program before any file is written.
  const int count = std::stoi(argv[2]);
  Random r{std::stoull(argv[3])};
  for (int i = 0; i < count; ++i) {
    // A new SourceGen for each program, so that no declaration carries over; only r goes on. The
    // values stand in the order of the fields.
    SourceGen g{r, {}, {}, {}, {}, {}, 0};
    writefile(dir + "/g" + std::to_string(i) + ".vn", g.program());
    writefile(dir + "/g" + std::to_string(i) + ".s", assembly(r));
    writefile(dir + "/g" + std::to_string(i) + ".obj", objectfile(r));
  }
  std::vector<std::string> seeds;
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty()) seeds.push_back(line);
  }
  // Ten mutants for each seed, taken in turn: with three seeds, m0, m3 and m6 come from the first.
  for (std::size_t k = 0; k < seeds.size() * 10 && !seeds.empty(); ++k) {
    const std::string& from = seeds[k % seeds.size()];
    // A file that cannot be opened reads as empty, and its mutant is an empty file.
    std::ifstream in(from, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t dot = from.rfind('.');
    // A dot counts only in the last part of the path: src/x.vn gives .vn, while a.b/x gives no
    // extension.
    const std::string ext =
        dot == std::string::npos || from.find('/', dot) != std::string::npos ? "" : from.substr(dot);
    writefile(dir + "/m" + std::to_string(k) + ext, mutate(r, text));
  }
  return 0;
}
