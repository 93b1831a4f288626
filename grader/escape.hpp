// Text from a submission in the reports: nothing a submission printed may reach a report as
// markup or script, nor break the report's format. A submission's bytes are read as the
// characters of the same numbers (U+0000 to U+00FF), as `vorn trace --json` writes them; in
// XML and HTML the bytes that XML cannot hold (control characters but tab, line feed and
// carriage return) appear as the text \xHH.
#pragma once

#include <string>
#include <string_view>

#include "text/bytechars.hpp"

namespace grader {

using toolchain::bytechars;  // a submission's bytes in the JSON reports

// A submission's bytes as XML or HTML text, fit for an element or a quoted attribute.
std::string xmlbytes(std::string_view bytes);

// The teacher's UTF-8 text (test names, the assignment's file) as XML or HTML text.
std::string xmltext(std::string_view text);

// Text for a terminal: the control characters but line feed and tab as the text \xHH, so
// that nothing a submission printed moves the cursor or changes the terminal's state.
std::string terminalbytes(std::string_view bytes);

// A field of a CSV file: quoted when it holds a comma, a quote or a line end.
std::string csvfield(std::string_view text);

}  // namespace grader
