#include "build/language.hpp"

#include "assembler/mnemonics.hpp"
#include "compiler/lexer.hpp"
#include "text/lines.hpp"

namespace toolchain {

const std::vector<std::string>& keywords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const compiler::Keyword& k : compiler::keywords) w.emplace_back(k.text);
    return w;
  }();
  return words;
}

const std::vector<std::string>& blockkeywords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const compiler::Keyword& k : compiler::keywords) {
      if (k.code == compiler::tkIF || k.code == compiler::tkELSE || k.code == compiler::tkWHILE) w.emplace_back(k.text);
    }
    return w;
  }();
  return words;
}

namespace {

Operand operandof(vornax::Reader r) {
  switch (r) {
    case vornax::rdR1:
    case vornax::rdR2: return Operand::reg;
    case vornax::rdAds: return Operand::address;
    case vornax::rdConst: return Operand::constant;
    case vornax::rdMem: return Operand::memory;
    case vornax::rdSrc:
    case vornax::rdNone: break;
  }
  return Operand::source;
}

}  // namespace

const std::vector<MnemonicWords>& mnemonicwords() {
  static const std::vector<MnemonicWords> words = [] {
    std::vector<MnemonicWords> w;
    for (const vornax::Mnemonic& m : vornax::mnemonics) {
      MnemonicWords entry{lower(m.name), {}, m.op != vornax::opNone, {}};
      for (const vornax::Reader r : m.operands) {
        if (r != vornax::rdNone) entry.operands.push_back(operandof(r));
      }
      for (const isa::Opcode op : {m.op, m.immop, m.dispop, m.indexop}) {
        if (op != vornax::opNone) entry.opcodes.push_back(op);
      }
      w.push_back(entry);
    }
    return w;
  }();
  return words;
}

const std::vector<std::string>& sections() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const std::string_view s : vornax::sections) w.push_back(lower(s));
    return w;
  }();
  return words;
}

std::string operandword(Operand o) {
  switch (o) {
    case Operand::reg: return "register";
    case Operand::address: return "address";
    case Operand::constant: return "#constant";
    case Operand::memory: return "memory";
    case Operand::source: return "source";
  }
  return "";
}

}  // namespace toolchain
