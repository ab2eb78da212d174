#include "lyric/reading/shown_lyric.h"

#include <optional>

#include "lyric/reading/loose_lyric.h"
#include "lyric/reading/pinyin_dictionary.h"
#include "lyric/text/utf8.h"

namespace kalvetta {
namespace {

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xc0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xe0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

// The kana or ASCII character that `text` starts with in Shift-JIS, and its
// size, or a size of 0.
utf8_char shift_jis_kana(std::string_view text) {
  const unsigned lead = byte_at(text, 0);
  if (lead < 0x80) return {lead, 1};
  // Half-width katakana U+FF61-U+FF9F.
  if (lead >= 0xa1 && lead <= 0xdf) return {0xff61 + (lead - 0xa1), 1};
  if (text.size() < 2) return {};
  const unsigned trail = byte_at(text, 1);
  if (lead == 0x82 && trail >= 0x9f && trail <= 0xf1) return {0x3041 + (trail - 0x9f), 2};
  // Katakana skip 0x7F, which is no trail byte.
  if (lead == 0x83 && trail >= 0x40 && trail <= 0x7e) return {0x30a1 + (trail - 0x40), 2};
  if (lead == 0x83 && trail >= 0x80 && trail <= 0x96) return {0x30e0 + (trail - 0x80), 2};
  return {};
}

std::optional<std::string> shift_jis_as_utf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const utf8_char c = shift_jis_kana(text);
    if (c.size == 0) return std::nullopt;
    append_utf8(out, c.code);
    text.remove_prefix(c.size);
  }
  return out;
}

std::optional<std::string> hanzi_as_utf8(std::string_view text, lyric_charset charset) {
  const hanzi_encoding encoding =
      charset == lyric_charset::big5 ? hanzi_encoding::big5 : hanzi_encoding::gbk;
  if (text.empty()) return std::nullopt;
  std::string out;
  for (; text.size() >= 2; text.remove_prefix(2)) {
    const std::optional<std::string> one = hanzi_as_utf8(text.substr(0, 2), encoding);
    if (!one) return std::nullopt;
    out += *one;
  }
  if (!text.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::string shown_lyric(std::string_view typed, lyric_charset charset) {
  if (charset == lyric_charset::utf8) return std::string(typed);
  const std::string_view trimmed = trim_blanks(typed);
  const std::optional<std::string> shown = charset == lyric_charset::shift_jis
                                               ? shift_jis_as_utf8(trimmed)
                                               : hanzi_as_utf8(trimmed, charset);
  if (!shown) return std::string(typed);
  const auto before = static_cast<std::size_t>(trimmed.data() - typed.data());
  return std::string(typed.substr(0, before)) + *shown +
         std::string(typed.substr(before + trimmed.size()));
}

}  // namespace kalvetta
