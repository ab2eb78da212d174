// Reading the bytes of a text and the UTF-8 characters they may form.
#pragma once

#include <cstddef>
#include <string_view>

namespace kalvetta {

// The byte at `i` of `text` as a number 0-255.
constexpr unsigned byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// A character and the number of bytes it takes; a size of 0 for none.
struct utf8_char {
  char32_t code = 0;
  std::size_t size = 0;
};

// The character that `text` starts with in well-formed UTF-8 (shortest
// form, no surrogate, at most U+10FFFF), or a size of 0.
constexpr utf8_char first_utf8_char(std::string_view text) {
  if (text.empty()) return {};
  const unsigned lead = byte_at(text, 0);
  if (lead < 0x80) return {lead, 1};
  const std::size_t size = lead >= 0xc2 && lead <= 0xdf   ? 2
                           : lead >= 0xe0 && lead <= 0xef ? 3
                           : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                          : 0;
  if (size == 0 || text.size() < size) return {};
  char32_t code = lead & (0x7fu >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte_at(text, i) & 0xc0) != 0x80) return {};
    code = code << 6 | (byte_at(text, i) & 0x3fu);
  }
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[size] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
  return {code, size};
}

// Whether `text` is well-formed UTF-8.
constexpr bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t size = first_utf8_char(text).size;
    if (size == 0) return false;
    text.remove_prefix(size);
  }
  return true;
}

}  // namespace kalvetta
