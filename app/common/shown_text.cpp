/*
 * Walks a text from the front: each pass decodes the leading character, charges it to a budget,
 * appends it copied or escaped, and cuts it from the view. Both public functions share this loop
 * and differ only in the budget they start with.
 */
#include "app/common/shown_text.h"

#include <limits>

namespace kalvetta {
namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";  // "…" in UTF-8

// The first character of a text: its bytes and, when they are valid
// UTF-8, its code point.
struct first_character {
  std::size_t size = 1;
  bool valid = false;
  char32_t code = 0;
};

// Needs a non-empty `text`. Every failure returns the default size of 1, so the caller steps one
// byte on and tries again there.
first_character first_of(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return {.size = 1, .valid = true, .code = lead};
  std::size_t size = 0;
  char32_t code = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, so the check below needs no two-byte case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07u;
  } else {
    return {};
  }
  if (text.size() < size) return {};
  for (std::size_t i = 1; i < size; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0u) != 0x80u) return {};
    // Each byte adds six bits: E2 80 A6 goes 0x2, 0x80, 0x2026.
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool overlong = (size == 3 && code < 0x800) || (size == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
  return {.size = size, .valid = true, .code = code};
}

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

void append_escaped(std::string& out, char32_t code) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  out += "\\x";
  out += digits[(code >> 4) & 0xFu];
  out += digits[code & 0xFu];
}

// `text` escaped, up to `budget` halves of a character: two for a valid
// UTF-8 character, one for any other byte.
std::string shown(std::string_view text, std::size_t budget) {
  std::string out;
  while (!text.empty()) {
    const first_character c = first_of(text);
    const std::size_t cost = c.valid ? 2 : 1;
    // With one half left, a stray byte still fits but a valid character does not, and the ellipsis
    // replaces the rest.
    if (cost > budget) {
      out += ellipsis;
      break;
    }
    budget -= cost;
    if (c.valid && is_control(c.code)) {
      append_escaped(out, c.code);
    } else {
      out.append(text.substr(0, c.size));
    }
    text.remove_prefix(c.size);
  }
  return out;
}

}  // namespace

std::string escaped_text(std::string_view text) {
  return shown(text, std::numeric_limits<std::size_t>::max());
}

std::string shortened_text(std::string_view text) { return shown(text, 2 * most_shown_characters); }

}  // namespace kalvetta
