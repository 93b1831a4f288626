#include "build/codeindex.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "isa.hpp"
#include "text/lines.hpp"

namespace toolchain {

namespace {

// The line of the assembly text of each code word, from the assembler's record.
int asmlineof(const Program& p, std::size_t k) {
  const std::vector<int>& lines = p.assembled.lines;
  return k < lines.size() ? lines[k] : 0;
}

// The compiler's entry code: "st rI @I fp" for I = 1..H, "add fp fp #H+1", "st rads @0 fp";
// its exit code: "ld rads @0 fp", "sub fp fp #H+1", then the loads. Read from the words the
// object file loads at the function's addresses.
void readframe(FunctionCode& f, const std::vector<CodeStatement>& words, std::int32_t codestart) {
  const auto wordat = [&](std::int32_t addr) -> std::int64_t {
    const std::int64_t k = static_cast<std::int64_t>(addr) - codestart;
    return k >= 0 && k < static_cast<std::int64_t>(words.size()) ? words[static_cast<std::size_t>(k)].word : -1;
  };
  const auto is = [&](std::int32_t addr, int op, int r1, int r2, std::int32_t imm) {
    const std::int64_t w = wordat(addr);
    if (w < 0) return false;
    const isa::Fields x = isa::decode(static_cast<std::int32_t>(w));
    return x.op == op && x.r1 == r1 && x.r2 == r2 && x.imm == imm;
  };
  int h = 0;
  while (f.entry + h < f.end && is(f.entry + h, isa::opSTD, h + 1, isa::regFP, h + 1)) ++h;
  const std::int32_t addfp = f.entry + h;
  if (!is(addfp, isa::opADDI, isa::regFP, isa::regFP, h + 1) || !is(addfp + 1, isa::opSTD, isa::regRADS, isa::regFP, 0)) {
    return;
  }
  for (std::int32_t a = f.end - 1; a > addfp + 1; --a) {
    if (is(a, isa::opSUBI, isa::regFP, isa::regFP, h + 1) && is(a - 1, isa::opLDD, isa::regRADS, isa::regFP, 0)) {
      f.saved = h;
      f.framed = addfp + 2;
      f.unframed = a;
      return;
    }
  }
}

}  // namespace

CodeIndex::CodeIndex(const Program& p) : kind_(p.kind) {
  Disassembly d = disassemble(p.object);
  codestart_ = p.kind == Kind::object ? d.codestart : p.assembled.codestart;
  statements_ = std::move(d.code);
  const std::size_t count = p.kind == Kind::object ? statements_.size() : p.assembled.lines.size();
  words_.resize(count);

  if (p.kind == Kind::object) {
    codetext_ = d.text;
    for (std::size_t k = 0; k < count; ++k) words_[k].codeline = statements_[k].line;
    return;
  }
  codetext_ = p.kind == Kind::source ? p.compiled.text : p.text;
  listinglines_ = p.assembled.listed;
  // A listing line stands at the address the assembler had reached when it listed the line:
  // its instruction's word, or for a label the word after it.
  std::size_t word = 0;
  for (const int listed : listinglines_) {
    while (word < p.assembled.lines.size() && p.assembled.lines[word] < listed) ++word;
    listingaddresses_.push_back(codestart_ + static_cast<std::int32_t>(word));
  }
  const int codelines = linecount(codetext_);
  for (int n = 1; n <= codelines; ++n) {
    const auto& origins = p.compiled.origins;
    const bool known = p.kind == Kind::source && static_cast<std::size_t>(n) <= origins.size();
    codesource_.push_back(p.kind == Kind::assembly ? n : known ? origins[static_cast<std::size_t>(n) - 1].place.line : 0);
  }

  // Functions: a compiled program's from the compiler's record, an assembly program's labels.
  std::map<std::string, std::size_t> numbers;
  const auto number = [&](const std::string& name, int symbol) {
    const auto [it, fresh] = numbers.emplace(name, names_.size());
    if (fresh) {
      names_.push_back(name);
      FunctionCode f;
      f.name = name;
      f.symbol = symbol;
      functions_.push_back(f);
    }
    return it->second;
  };
  // An assembly program's labels by address (of two at one address, the later in the text last), walked
  // once beside the words: each word's function is the label at or before it.
  std::vector<const Label*> labels;
  for (const Label& l : p.assembled.labels) labels.push_back(&l);
  std::stable_sort(labels.begin(), labels.end(), [](const Label* a, const Label* b) { return a->address < b->address; });
  std::size_t passed = 0;  // the labels at or before the word
  for (std::size_t k = 0; k < count; ++k) {
    Word& w = words_[k];
    w.asmline = asmlineof(p, k);
    w.codeline = w.asmline;
    const std::int32_t addr = codestart_ + static_cast<std::int32_t>(k);
    if (p.kind == Kind::source) {
      const auto& origins = p.compiled.origins;
      if (w.asmline > 0 && static_cast<std::size_t>(w.asmline) <= origins.size()) {
        w.origin = origins[static_cast<std::size_t>(w.asmline) - 1];
      }
      const std::string name = symbolname(p, w.origin.function);
      if (!name.empty()) w.function = number(name, w.origin.function);
      if (const Definition* def = definitionof(p, w.origin.function)) {
        w.framecode = w.origin.place.line != 0 && w.origin.place == def->place;
      }
    } else {
      while (passed < labels.size() && labels[passed]->address <= addr) ++passed;
      if (passed > 0) w.function = number(labels[passed - 1]->name, 0);
    }
  }
  // Each function's entry and end, and the frame its entry code builds.
  for (std::size_t k = 0; k < count; ++k) {
    FunctionCode& f = functions_[words_[k].function];
    const std::int32_t addr = codestart_ + static_cast<std::int32_t>(k);
    if (words_[k].function == 0) continue;
    if (f.entry < 0) f.entry = addr;
    f.end = addr + 1;
  }
  if (p.kind == Kind::source) {
    for (std::size_t f = 1; f < functions_.size(); ++f) readframe(functions_[f], statements_, codestart_);
  }
}

std::int64_t CodeIndex::index(std::int32_t addr) const {
  const std::int64_t k = static_cast<std::int64_t>(addr) - codestart_;
  return k >= 0 && k < static_cast<std::int64_t>(words_.size()) ? k : -1;
}

int CodeIndex::asmline(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  return k < 0 ? 0 : words_[static_cast<std::size_t>(k)].asmline;
}

int CodeIndex::codeline(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  return k < 0 ? 0 : words_[static_cast<std::size_t>(k)].codeline;
}

int CodeIndex::line(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  if (k < 0) return 0;
  const Word& w = words_[static_cast<std::size_t>(k)];
  return kind_ == Kind::source ? w.origin.place.line : kind_ == Kind::assembly ? w.asmline : 0;
}

Place CodeIndex::statement(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  if (k < 0) return {};
  const Word& w = words_[static_cast<std::size_t>(k)];
  if (kind_ == Kind::source) return w.origin.place;
  return Place{w.codeline, 0};
}

LineOrigin CodeIndex::origin(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  return k < 0 ? LineOrigin{} : words_[static_cast<std::size_t>(k)].origin;
}

bool CodeIndex::framecode(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  return k >= 0 && words_[static_cast<std::size_t>(k)].framecode;
}

std::size_t CodeIndex::function(std::int32_t addr) const {
  const std::int64_t k = index(addr);
  return k < 0 ? 0 : words_[static_cast<std::size_t>(k)].function;
}

std::size_t CodeIndex::find(std::string_view name) const {
  const std::string wanted = assembly() ? upper(name) : std::string(name);
  const auto it = std::find(names_.begin() + 1, names_.end(), wanted);
  return it == names_.end() ? 0 : static_cast<std::size_t>(it - names_.begin());
}

std::int32_t CodeIndex::loaded(std::int32_t addr) const {
  const std::int64_t k = static_cast<std::int64_t>(addr) - codestart_;
  if (k < 0 || k >= static_cast<std::int64_t>(statements_.size())) return 0;
  return statements_[static_cast<std::size_t>(k)].word;
}

std::string_view CodeIndex::instruction(std::int32_t addr, std::int32_t word) const {
  const std::int64_t k = static_cast<std::int64_t>(addr) - codestart_;
  if (k < 0 || k >= static_cast<std::int64_t>(statements_.size())) return {};
  const CodeStatement& c = statements_[static_cast<std::size_t>(k)];
  return c.word == word ? std::string_view(c.text) : std::string_view();
}

}  // namespace toolchain
