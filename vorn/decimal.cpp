#include "decimal.hpp"

#include <string>

#include "text/numbers.hpp"

namespace vorn {

CLI::Validator decimal(std::uint64_t least, std::uint64_t most, bool shown) {
  const std::string range =
      shown ? "INT in [" + std::to_string(least) + " - " + std::to_string(most) + "]" : std::string();
  return CLI::Validator(
      [least, most](std::string& text) {
        const toolchain::Result<std::uint64_t> n = toolchain::parsedecimal(text, least, most);
        if (!n) return n.error();
        text = std::to_string(*n);
        return std::string();
      },
      range);
}

}  // namespace vorn
