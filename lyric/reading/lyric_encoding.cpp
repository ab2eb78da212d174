#include "lyric/reading/lyric_encoding.h"

#include <algorithm>
#include <cstddef>

#include "lyric/reading/loose_lyric.h"
#include "lyric/text/ascii_case.h"
#include "lyric/text/byte_order_mark.h"
#include "lyric/text/line_keys.h"
#include "lyric/text/line_reader.h"

namespace kalvetta {
namespace {

// Calls `take(line)` for each line of `text`, as the converter reads them.
template <class Take>
void for_each_line(std::string_view text, Take&& take) {
  line_reader lines(text);
  while (const auto line = lines.next()) take(*line);
}

unsigned byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool declares_utf8(std::string_view text) {
  if (text.starts_with(utf8_byte_order_mark)) return true;
  bool in_setting = false;
  bool declared = false;
  for_each_line(text, [&](std::string_view line) {
    if (line.starts_with("[#")) in_setting = line == "[#SETTING]";
    constexpr std::string_view key = "Charset=";
    if (in_setting && line.starts_with(key) &&
        equals_ignoring_case(line.substr(key.size()), "UTF-8")) {
      declared = true;
    }
  });
  return declared;
}

bool in_gb2312_hanzi_rows(std::string_view character) {
  const unsigned lead = byte_at(character, 0);
  const unsigned trail = byte_at(character, 1);
  return lead >= 0xb0 && lead <= 0xf7 && trail >= 0xa1 && trail <= 0xfe;
}

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is
// not a well-formed one.
std::size_t utf8_sequence_length(std::string_view text) {
  const unsigned lead = byte_at(text, 0);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                             : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                            : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte_at(text, i) & 0xc0) != 0x80) return 0;
  }
  // The second byte's bounds that rule out overlong forms, surrogates and
  // code points above U+10FFFF.
  const unsigned second = byte_at(text, 1);
  if (lead == 0xe0 && second < 0xa0) return 0;
  if (lead == 0xed && second > 0x9f) return 0;
  if (lead == 0xf0 && second < 0x90) return 0;
  if (lead == 0xf4 && second > 0x8f) return 0;
  return length;
}

}  // namespace

bool is_ascii(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

std::vector<std::string_view> lyrics_of(std::string_view text) {
  std::vector<std::string_view> lyrics;
  for_each_line(text, [&lyrics](std::string_view line) {
    if (is_lyric_line(find_keys(line))) lyrics.push_back(line.substr(6));
  });
  return lyrics;
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = utf8_sequence_length(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::optional<hanzi_encoding> lyric_encoding(std::string_view text) {
  if (declares_utf8(text)) return hanzi_encoding::utf8;
  bool all_utf8 = true;
  std::size_t in_rows = 0;
  std::size_t outside = 0;
  for (const std::string_view lyric : lyrics_of(text)) {
    if (is_ascii(lyric)) continue;
    all_utf8 = all_utf8 && is_valid_utf8(lyric);
    const std::string_view trimmed = trim_blanks(lyric);
    if (is_gbk_double_byte(trimmed)) ++(in_gb2312_hanzi_rows(trimmed) ? in_rows : outside);
  }
  if (all_utf8) return hanzi_encoding::utf8;
  if (in_rows >= outside) return hanzi_encoding::gbk;
  return std::nullopt;
}

}  // namespace kalvetta
