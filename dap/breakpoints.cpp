// Breakpoints as the client asks for them, kept by the adapter's own ids so that they can be
// set before the launch and made again on the engine whenever one group changes: a source's
// lines (the program's own text, or its code text given as a source by reference), the
// functions by name, the instructions by address.
#include <charconv>
#include <filesystem>

#include "adapter.hpp"

namespace dap {

namespace {

using toolchain::BreakKind;

// The source reference of the code text (a source's assembly, an object file's disassembly).
constexpr int codeReference = 1;

// Whether two paths name one file.
bool samefile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

}  // namespace

void Adapter::applybreaks() {
  if (!d_) return;
  d_->clearbreaks();
  for (Asked& a : asked_) {
    a.engine = 0;
    if (a.kind == BreakKind::function) {
      a.engine = d_->addbreak(a.function);
    } else if (a.kind != BreakKind::line || samefile(a.source, d_->program().path)) {
      a.engine = d_->addbreak(a.kind, a.value);
    }
  }
}

json Adapter::breakpointjson(int id) const {
  json b{{"id", id}, {"verified", false}};
  for (const Asked& a : asked_) {
    if (a.id != id) continue;
    if (a.kind == BreakKind::line || a.kind == BreakKind::asmline) b["line"] = a.value;
    if (a.kind == BreakKind::asmline) b["source"] = {{"name", "code"}, {"sourceReference", codeReference}};
    if (!d_ || a.engine == 0) {
      b["message"] = d_ ? "no code stands there" : "set when the program is launched";
      return b;
    }
    for (const toolchain::Breakpoint& e : d_->breakpoints()) {
      if (e.id != a.engine) continue;
      b["verified"] = e.verified;
      if (!e.verified) b["message"] = "no code stands there";
      if (!e.addresses.empty()) b["instructionReference"] = std::to_string(e.addresses.front());
    }
  }
  return b;
}

void Adapter::replacebreaks(const json& r, const std::vector<Asked>& group) {
  json list = json::array();
  std::vector<int> ids;
  for (Asked a : group) {
    a.id = nextid_++;
    ids.push_back(a.id);
    asked_.push_back(a);
  }
  applybreaks();
  for (const int id : ids) list.push_back(breakpointjson(id));
  respond(r, {{"breakpoints", list}});
}

void Adapter::setbreakpoints(const json& r) {
  const json args = r.value("arguments", json::object());
  const json src = args.value("source", json::object());
  const bool code = src.value("sourceReference", 0) == codeReference;
  Asked base;
  base.kind = code ? BreakKind::asmline : BreakKind::line;
  base.source = code ? "" : src.value("path", "");
  // The group is this source's lines: cleared first, so that an empty list removes them all.
  std::erase_if(asked_, [&](const Asked& a) { return a.kind == base.kind && a.source == base.source; });
  std::vector<Asked> group;
  for (const json& b : args.value("breakpoints", json::array())) {
    Asked a = base;
    a.value = b.value("line", 0);
    group.push_back(a);
  }
  replacebreaks(r, group);
}

void Adapter::setfunctionbreakpoints(const json& r) {
  std::erase_if(asked_, [](const Asked& a) { return a.kind == BreakKind::function; });
  std::vector<Asked> group;
  for (const json& b : r.value("arguments", json::object()).value("breakpoints", json::array())) {
    Asked a;
    a.kind = BreakKind::function;
    a.function = b.value("name", "");
    group.push_back(a);
  }
  replacebreaks(r, group);
}

void Adapter::setinstructionbreakpoints(const json& r) {
  std::erase_if(asked_, [](const Asked& a) { return a.kind == BreakKind::address; });
  std::vector<Asked> group;
  for (const json& b : r.value("arguments", json::object()).value("breakpoints", json::array())) {
    Asked a;
    a.kind = BreakKind::address;
    const std::string ref = b.value("instructionReference", "");
    long long address = -1;
    if (const auto [end, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), address);
        ec != std::errc() || end != ref.data() + ref.size()) {
      address = -1;
    } else {
      address += b.value("offset", 0LL);
    }
    a.value = address < 0 || address > INT32_MAX ? -1 : static_cast<std::int32_t>(address);
    group.push_back(a);
  }
  replacebreaks(r, group);
}

}  // namespace dap
