// The blanks (space, tab) that may stand around a value or a lyric.
#pragma once

#include <string_view>

namespace kalvetta {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// `text` without the blanks around it.
constexpr std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace kalvetta
