// The UTF-8 byte-order mark that some editors and shells put before a text.
#pragma once

#include <string_view>

namespace kalvetta {

inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// `text` without the UTF-8 byte-order mark at its start, if it has one.
constexpr std::string_view skip_byte_order_mark(std::string_view text) {
  if (text.starts_with(utf8_byte_order_mark)) text.remove_prefix(utf8_byte_order_mark.size());
  return text;
}

}  // namespace kalvetta
