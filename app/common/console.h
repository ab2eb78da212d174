// The console dialogue: the greeting, the ratio prompt and its answer.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

namespace kalvetta {

// Writes the three greeting lines, the last of which asks for the ratio.
void write_greeting(std::ostream& out);

// The ratio in `entry`: leading white space, then a decimal number with an
// optional sign, "." as decimal point and an optional exponent; the rest of
// the entry is ignored. A number too small for a double is the nearest
// double (0 or a subnormal, with its sign). Nothing when there is no finite
// number there.
std::optional<double> parse_ratio(std::string_view entry);

// Whether the number that parse_ratio would read in `entry` has its digits
// followed at once by a comma and a digit, as a decimal comma writes 0,8.
bool has_decimal_comma(std::string_view entry);

// Reads lines from `in` until one holds a ratio, skipping blank lines and
// asking again on `out` after any other line, or after one whose number has
// a decimal comma (with a hint to write a point); nothing if the input ends
// first. A UTF-8 byte-order mark at the start of the first line is skipped.
std::optional<double> read_ratio(std::istream& in, std::ostream& out);

}  // namespace kalvetta
