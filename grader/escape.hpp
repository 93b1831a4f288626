// Text from a submission in the reports: nothing a submission printed may reach a report as
// markup or script, nor break the report's format. A submission's bytes are read as the
// characters of the same numbers (U+0000 to U+00FF), as `vorn trace --json` writes them; in
// XML and HTML the characters that XML 1.0 cannot hold (control characters but tab, line feed
// and carriage return; U+FFFE and U+FFFF) appear as the text \xHH or \uHHHH.
#pragma once

#include <string>
#include <string_view>

#include "text/bytechars.hpp"

namespace grader {

using toolchain::bytechars;  // a submission's bytes in the JSON reports

// A submission's bytes as XML or HTML text, fit for an element or a quoted attribute.
std::string xmlbytes(std::string_view bytes);

// The teacher's UTF-8 text (test names, the assignment's file) as XML or HTML text; a byte
// that is no part of UTF-8 as \xHH.
std::string xmltext(std::string_view text);

// A cell of a CSV file: quoted when it holds a comma, a quote or a line end, and with a
// leading ' when it begins with a character a spreadsheet reads as a formula (=, +, -, @, a
// tab or a carriage return), so that a cell is never evaluated.
std::string csvcell(std::string_view text);

}  // namespace grader
