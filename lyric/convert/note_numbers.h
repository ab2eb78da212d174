// The arithmetic of a split rest: numbers read from held lines, the release
// note's length and its intensity.
#pragma once

#include <cstdint>
#include <string_view>

namespace kalvetta {

// Reads an integer from `line` at byte `offset` the way C's atoi does
// (leading white space, optional sign, digits; 0 without digits), saturated
// to the 32-bit range.
std::int32_t read_held_number(std::string_view line, std::size_t offset);

// Whether read_held_number gives the number at `offset` as written, rather
// than saturated.
bool held_number_fits(std::string_view line, std::size_t offset);

// Length of the release note cut from a rest of `lengthn`: half the rest,
// truncated toward zero, and never more than 120.
std::int32_t release_length(std::int32_t lengthn);

// intensityn * rate, formed with a 64-bit significand (round to nearest,
// ties to even) and truncated toward zero; INT32_MIN when that does not fit
// 32 bits or `rate` is not finite.
std::int32_t scale_intensity(std::int32_t intensityn, double rate);

}  // namespace kalvetta
