// Comparing texts whose ASCII letters may be written in either case.
#pragma once

#include <algorithm>
#include <string_view>

namespace kalvetta {

// `c` with an ASCII capital made lower case; every other byte as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether `a` and `b` are equal byte for byte but for the case of ASCII
// letters.
constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

}  // namespace kalvetta
