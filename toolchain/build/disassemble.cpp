#include "build/disassemble.hpp"

#include <algorithm>
#include <memory>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "assembler/asmstate.hpp"
#include "text/joined.hpp"
#include "simulator/loader.hpp"
#include "simulator/machine.hpp"
#include "text/memfile.hpp"
#include "assembler/mnemonics.hpp"

namespace toolchain {

namespace {

// ---------------------------------------------------------------- vornax's limits

// Names a program may define besides the predefined mnemonics and registers.
constexpr int ownNames = vornax::tableLimit - static_cast<int>(vornax::mnemonics.size()) - isa::regCount;
static_assert(ownNames == 438);

constexpr std::int32_t dataWordsMax = vornax::dataMax - 1;  // the list's last item marks its end

// The column where a line's address comment starts; every line stays far below the 198
// characters a line of vornax may hold.
constexpr std::size_t commentColumn = 28;

// ---------------------------------------------------------------- one code word

// One code line of an object file: its four numbers as the file holds them.
struct Code {
  std::int32_t op;
  std::int32_t r1;
  std::int32_t r2;
  std::int32_t imm;
};

// A number and a register as the text writes them.
std::string num(std::int32_t n) { return std::to_string(n); }
std::string reg(std::int32_t r) { return joined("r", num(r)); }

// Whether a field's number names a register, as vornax demands in a register position.
bool isregister(std::int32_t v) { return v >= 0 && v < isa::regCount; }

// What an operation makes of its r2 or imm field: vornax writes 0 there, a register
// number 0..31, or any number.
enum Use { useZero, useRegister, useAny };

struct Uses {
  Use r2;
  Use imm;
};

// What the operations of a shape make of r2 and imm; r1 is a register in every shape.
constexpr Uses usesof(isa::Shape shape) {
  switch (shape) {
    case isa::shRA: return {useZero, useAny};
    case isa::shRRK: return {useRegister, useAny};
    case isa::shRRR: return {useRegister, useRegister};
    case isa::shR: return {useZero, useZero};
    case isa::shRK: return {useZero, useAny};
    case isa::shRR: return {useRegister, useZero};
    case isa::shNONE: break;
  }
  return {useAny, useAny};
}

// Why a field breaks its use by operation `name`; "" when it keeps it.
std::string misuse(const char* field, std::int32_t value, Use use, std::string_view name) {
  if (use == useZero && value != 0) return joined(field, " is ", num(value), " where ", name, " leaves it 0");
  if (use == useRegister && !isregister(value)) {
    return joined(field, " is ", num(value), " where ", name, " takes a register 0..31");
  }
  return "";
}

// Why no statement form of vornax writes these numbers; "" when one does.
std::string noform(const Code& c) {
  if (c.op < 0 || c.op >= isa::opcodeCount || isa::opinfo(c.op).shape == isa::shNONE) {
    return joined("opcode ", num(c.op));
  }
  const isa::OpcodeInfo& info = isa::opinfo(c.op);
  const Uses uses = usesof(info.shape);
  for (const std::string& why : {misuse("r1", c.r1, useRegister, info.name), misuse("r2", c.r2, uses.r2, info.name),
                                 misuse("imm", c.imm, uses.imm, info.name)}) {
    if (!why.empty()) return why;
  }
  return "";
}

// The name of operation op as a statement.
std::string opname(int op) { return std::string(isa::opinfo(op).name); }

// The statement that vornax writes as these numbers, which some form writes; `target` is
// the text of a jump's or call's address.
std::string statement(const Code& c, const std::string& target) {
  const std::string r1 = reg(c.r1);
  switch (isa::opinfo(c.op).shape) {
    case isa::shRA:
      if (c.op == isa::opLD || c.op == isa::opST) return joined(opname(c.op), " ", r1, " ", num(c.imm));
      if (c.op == isa::opJF && c.r1 == 0) return joined("jmp ", target);
      return joined(opname(c.op), " ", r1, " ", target);
    case isa::shRRK:
      if (c.op == isa::opLDD || c.op == isa::opSTD) {
        return joined(opname(c.op - isa::dispOffset), " ", r1, " @", num(c.imm), " ", reg(c.r2));
      }
      if (c.op == isa::opORI && c.r2 == 0) return joined("mov ", r1, " #", num(c.imm));
      return joined(opname(c.op + isa::immOffset), " ", r1, " ", reg(c.r2), " #", num(c.imm));
    case isa::shRRR:
      if (c.op == isa::opLDX) return joined("ld ", r1, " +", reg(c.r2), " ", reg(c.imm));
      if (c.op == isa::opSTX) return joined("st ", r1, " +", reg(c.r2), " ", reg(c.imm));
      if (c.op == isa::opOR && c.r2 == 0) return joined("mov ", r1, " ", reg(c.imm));
      return joined(opname(c.op), " ", r1, " ", reg(c.r2), " ", reg(c.imm));
    case isa::shR: return joined("ret ", r1);
    case isa::shRK: return joined("trap ", r1, " #", num(c.imm));
    case isa::shRR: return joined(opname(c.op), " ", r1, " ", reg(c.r2));
    case isa::shNONE: break;
  }
  return "";
}

// Whether a word's imm is the address of a jump or call, which a label may name.
bool isjump(const Code& c) { return c.op == isa::opJAL || c.op == isa::opJT || c.op == isa::opJF; }

// The word that stands in for numbers no form writes: the word as vornsim loads them,
// without the fields its operation ignores, or mod r0 r0 r0, which no core executes either.
Code standin(const Code& c) {
  const isa::Fields f = isa::decode(isa::encode(c.op, c.r1, c.r2, c.imm));
  Code loaded{f.op, f.r1, f.r2, f.imm};
  const Uses uses = usesof(isa::opinfo(f.op).shape);
  if (uses.r2 == useZero) loaded.r2 = 0;
  if (uses.imm == useZero) loaded.imm = 0;
  return noform(loaded).empty() ? loaded : Code{isa::opMOD, 0, 0, 0};
}

// ---------------------------------------------------------------- the object file

// The numbers of an object file that vornsim's loader accepted.
struct Object {
  std::int32_t codestart = 0;
  std::vector<Code> code;
  std::int32_t datastart = 0;
  std::vector<std::int32_t> data;
};

// vornsim's verdict on an object file: its message, or "" when it loads the file.
std::string loadmessage(std::FILE* f) {
  MemOut notes;
  const auto machine = std::make_unique<vornsim::Machine>();
  vornsim::resetmachine(*machine, notes.file());
  try {
    vornsim::loadfile(*machine, f);
  } catch (const vornsim::Exit&) {
    // The message is in notes.
  }
  return notes.text();
}

// Reads the numbers of a file the loader accepted, so every number is there.
Object readobject(std::FILE* f) {
  const auto next = [f] { return vornsim::readnum(f).value_or(0); };
  Object o;
  next();  // the magic number
  o.codestart = next();
  o.code.resize(static_cast<std::size_t>(next()));
  for (Code& c : o.code) c = Code{next(), next(), next(), next()};
  o.datastart = next();
  o.data.resize(static_cast<std::size_t>(next()));
  for (std::int32_t& d : o.data) d = next();
  return o;
}

// ---------------------------------------------------------------- the text

// The addresses where a label can stand, codestart to just after the last instruction,
// and which of them have one.
class Labels {
 public:
  explicit Labels(const Object& o) : start_(o.codestart), named_(o.code.size() + 1, false) {
    std::vector<bool> target(named_.size(), false);
    for (const Code& c : o.code) {
      if (isjump(c) && noform(c).empty() && place(c.imm)) target[index(c.imm)] = true;
    }
    int left = ownNames;
    for (std::size_t k = 0; k < target.size() && left > 0; ++k) {
      if (target[k]) {
        named_[k] = true;
        --left;
      }
    }
  }

  // Whether a label stands at addr.
  bool has(std::int32_t addr) const { return place(addr) && named_[index(addr)]; }

  // A jump's or call's address: its label, or the number.
  std::string target(std::int32_t addr) const { return has(addr) ? name(addr) : num(addr); }

  static std::string name(std::int32_t addr) { return joined("L", num(addr)); }

 private:
  // Whether a label can stand at addr, and the index of that place.
  bool place(std::int32_t addr) const {
    return addr >= start_ && static_cast<std::int64_t>(addr) - start_ < static_cast<std::int64_t>(named_.size());
  }
  std::size_t index(std::int32_t addr) const { return static_cast<std::size_t>(addr - start_); }

  std::int32_t start_;
  std::vector<bool> named_;
};

// Appends one line: its text, then from the comment column the comment.
void line(std::string& out, const std::string& text, const std::string& comment) {
  out += text;
  if (!comment.empty()) {
    out.append(text.size() < commentColumn ? commentColumn - text.size() : 1, ' ');
    out += "; ";
    out += comment;
  }
  out += '\n';
}

// The statement of each code word, jump targets by label ("" for a word no form writes).
std::vector<CodeStatement> statements(const Object& o, const Labels& labels) {
  std::vector<CodeStatement> code;
  for (const Code& c : o.code) {
    code.push_back(CodeStatement{isa::encode(c.op, c.r1, c.r2, c.imm),
                                 noform(c).empty() ? statement(c, labels.target(c.imm)) : std::string(), 0});
  }
  return code;
}

// The line of code word c at addr, whose statement is `text` ("" when no form writes it).
void codeline(std::string& out, const Code& c, const std::string& text, std::int32_t addr) {
  if (!text.empty()) {
    line(out, joined("  ", text), num(addr));
    return;
  }
  const std::string why = noform(c);
  const Code s = standin(c);
  line(out, joined("  ", statement(s, num(s.imm))),
       joined(num(addr), "  stands in for ", num(c.op), ", ", num(c.r1), ", ", num(c.r2), ", ", num(c.imm),
              ": no instruction (", why, ")"));
}

// The header of a section: an empty one at a start vornax refuses moves to `usual`.
void header(std::string& out, const char* section, std::int32_t start, std::size_t count, std::int32_t limit,
            std::int32_t usual) {
  if (count == 0 && (start < 0 || start >= limit)) {
    line(out, joined(section, " ", num(usual)), joined("the file's empty section starts at ", num(start)));
  } else {
    line(out, joined(section, " ", num(start)), "");
  }
}

// The comment lines, above the text, that say why vornax refuses it: for what it cannot write.
void refusals(std::string& out, const Object& o) {
  const std::int64_t codeend = static_cast<std::int64_t>(o.codestart) + static_cast<std::int64_t>(o.code.size());
  if (!o.code.empty() && codeend > vornax::codeSize) {
    line(out, joined("; vornax refuses this text: its code runs past address ", num(vornax::codeSize - 1)), "");
  }
  if (o.data.size() > static_cast<std::size_t>(dataWordsMax)) {
    line(out, joined("; vornax refuses this text: it holds more than ", num(dataWordsMax), " data words"), "");
  }
  if (std::find(o.data.begin(), o.data.end(), vornax::NOVALUE) != o.data.end()) {
    line(out,
         joined("; vornax refuses this text: its mark of a name without a value, ", num(vornax::NOVALUE),
                ", is a data word"),
         "");
  }
}

// The whole text: sections, labels, statements and data words, each line with its address;
// each code word's line number goes into its statement.
std::string assemblytext(const Object& o, const Labels& labels, std::vector<CodeStatement>& code) {
  std::string out;
  refusals(out, o);
  out += ".symbol\n";
  header(out, ".code", o.codestart, o.code.size(), vornax::codeSize, isa::codeStart);
  int lines = static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  std::int32_t addr = o.codestart;
  for (std::size_t k = 0; k < o.code.size(); ++k, ++addr) {
    if (labels.has(addr)) {
      line(out, joined(":", Labels::name(addr)), num(addr));
      ++lines;
    }
    codeline(out, o.code[k], code[k].text, addr);
    code[k].line = ++lines;
  }
  if (labels.has(addr)) line(out, joined(":", Labels::name(addr)), num(addr));
  header(out, ".data", o.datastart, o.data.size(), isa::memSize, isa::dataStart);
  addr = o.datastart;
  for (const std::int32_t d : o.data) line(out, joined("  ", num(d)), num(addr++));
  out += ".end\n";
  return out;
}

}  // namespace

std::string instructiontext(const isa::Fields& f) {
  const Code c{f.op, f.r1, f.r2, f.imm};
  const std::string why = noform(c);
  if (!why.empty()) {
    return joined("; word ", num(isa::encode(f.op, f.r1, f.r2, f.imm)), " has no instruction (", why, ")");
  }
  return statement(c, num(c.imm));
}

Disassembly disassemble(std::string_view object) {
  const MemIn in(object);
  std::string message = loadmessage(in.file());
  if (!message.empty()) return Disassembly{"", message, 0, {}};
  std::rewind(in.file());
  const Object o = readobject(in.file());
  const Labels labels(o);
  Disassembly d{"", "", o.codestart, statements(o, labels)};
  d.text = assemblytext(o, labels, d.code);
  return d;
}

}  // namespace toolchain
