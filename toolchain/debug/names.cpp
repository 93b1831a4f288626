#include "debug/names.hpp"

#include <charconv>
#include <vector>

#include "isa.hpp"
#include "run/registers.hpp"
#include "text/joined.hpp"
#include "text/lines.hpp"

namespace toolchain {

namespace {

// A whole decimal number, or nothing.
std::optional<long> number(std::string_view text) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Named nothing(std::string why) {
  Named n;
  n.why = std::move(why);
  return n;
}

}  // namespace

std::optional<int> registernamed(std::string_view name) {
  if (!name.empty() && name[0] == '$') name.remove_prefix(1);
  for (int r = 0; r < isa::regCount; ++r) {
    if (regname(r) == name || joined("r", std::to_string(r)) == name) return r;
  }
  return std::nullopt;
}

Named namedin(const Debugger& d, int core, std::size_t depth, std::string_view text) {
  if (text.empty()) return nothing("a name is missing");
  Named n;
  if (text[0] == '$') {
    const std::optional<int> r = registernamed(text);
    if (!r) return nothing(joined("no register ", text, "; registers are $r0..$r31, $fp, $sp, $retval, $rads"));
    n.kind = Named::corereg;
    n.reg = *r;
    return n;
  }
  if (text[0] == '*') {
    const std::optional<long> a = number(text.substr(1));
    if (!a || *a < 0 || *a >= isa::memSize) return nothing("*ADDRESS takes an address from 0 to 19999");
    n.kind = Named::word;
    n.from = n.to = static_cast<std::int32_t>(*a);
    return n;
  }
  std::string_view name = text;
  std::optional<long> element;
  if (const std::size_t open = text.find('['); open != std::string_view::npos && text.back() == ']') {
    name = text.substr(0, open);
    element = number(text.substr(open + 1, text.size() - open - 2));
    if (!element) return nothing(joined("the index of ", text, " is no number"));
  }
  if (!element) {
    const std::vector<Frame> frames = d.frames(core);
    if (depth < frames.size()) {
      for (const LocalValue& l : frames[depth].locals) {
        if (l.name != name) continue;
        n.kind = Named::local;
        n.reg = l.reg;
        n.fp = frames[depth].fp;
        n.value = l.value;
        return n;
      }
    }
  }
  const std::vector<Global> globals = globalsof(d.program());
  for (std::size_t g = 0; g < globals.size(); ++g) {
    const Global& gl = globals[g];
    if (gl.name != name && upper(gl.name) != upper(name)) continue;
    n.global = static_cast<int>(g);
    if (element) {
      if (*element < 0 || *element >= gl.words) {
        return nothing(joined(name, " has ", std::to_string(gl.words), " words: ", text, " is outside it"));
      }
      n.kind = Named::word;
      n.from = n.to = gl.address + static_cast<std::int32_t>(*element);
      return n;
    }
    n.kind = gl.array || gl.words > 1 ? Named::words : Named::word;
    n.from = gl.address;
    n.to = gl.address + std::max(1, gl.words) - 1;
    return n;
  }
  if (const std::optional<int> r = registernamed(text)) {
    n.kind = Named::corereg;
    n.reg = *r;
    return n;
  }
  return nothing(joined("no local, global or register ", text, " here"));
}

}  // namespace toolchain
