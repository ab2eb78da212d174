/*
 * Turns the bytes of single characters into numbers in the built-in dictionary, and those numbers
 * into UTF-8 bytes, scripts or readings. GBK and Big5 characters index a table directly, while
 * UTF-8 ones are found by binary search. Both ways give the number plus one, so that 0 can mean a
 * character the dictionary lacks; code that indexes by it tests for 0 and takes the one off again.
 * Runs are simplified and split into words as lists of these numbers.
 */
#include "lyric/reading/pinyin_dictionary.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "lyric/reading/pinyin_dictionary_data.h"
#include "lyric/reading/word_split.h"
#include "lyric/text/utf8.h"

namespace kalvetta {
namespace {

using detail::the_pinyin_dictionary;

struct code_range {
  char32_t first;
  char32_t last;
};

// U+3007, U+3400-U+4DBF, U+4E00-U+9FFF, U+F900-U+FAFF, and planes 2 and 3,
// which hold ideographs only.
constexpr std::array<code_range, 5> hanzi_ranges{{
    {0x3007, 0x3007},
    {0x3400, 0x4dbf},
    {0x4e00, 0x9fff},
    {0xf900, 0xfaff},
    {0x20000, 0x3ffff},
}};

// The bytes E4 B8 80 give 0xE4B880. Four bytes fit, the most that one UTF-8 character has; of a
// longer text only the last four would be left.
std::uint32_t packed_bytes(std::string_view text) {
  std::uint32_t packed = 0;
  for (std::size_t i = 0; i < text.size(); ++i) packed = packed << 8 | byte_at(text, i);
  return packed;
}

bool is_big5_trail(unsigned trail) {
  return (trail >= 0x40 && trail <= 0x7e) || (trail >= 0xa1 && trail <= 0xfe);
}

// The character's number in the dictionary plus one, or 0 when the
// dictionary does not have it.
std::uint16_t char_code(std::string_view character, hanzi_encoding encoding) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  // The lookups below rely on this check: it ensures that there is a second byte to read, and
  // keeps a double-byte lead and trail within the ranges the tables cover.
  if (!is_one_hanzi(character, encoding)) return 0;
  const unsigned lead = byte_at(character, 0);
  const unsigned trail = byte_at(character, 1);
  switch (encoding) {
    case hanzi_encoding::gbk:
      // Each lead byte has 191 places, the unused 0x7F included, so B0 A1 is at 47 * 191 + 97 =
      // 9074.
      return d.gbk_chars[(lead - 0x81) * detail::gbk_trail_count + trail - 0x40];
    case hanzi_encoding::big5:
      // The gap between the two trail ranges is closed up: 0x40-0x7E take places 0 to 62, and
      // 0xA1-0xFE places 63 to 156.
      return d.big5_chars[(lead - 0x81) * detail::big5_trail_count +
                          (trail < 0xa1 ? trail - 0x40 : trail - 0xa1 + (0x7f - 0x40))];
    case hanzi_encoding::utf8:
      break;
  }
  const std::uint32_t key = packed_bytes(character);
  const auto found = std::lower_bound(d.utf8_keys.begin(), d.utf8_keys.end(), key);
  if (found == d.utf8_keys.end() || *found != key) return 0;
  return static_cast<std::uint16_t>(found - d.utf8_keys.begin() + 1);
}

std::string utf8_of_key(std::uint32_t key) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<char>((key >> shift) & 0xffu);
    // Zero bytes are dropped only ahead of the first other byte, so the key 0xE4B880 gives three
    // bytes, not four.
    if (byte != 0 || !bytes.empty()) bytes.push_back(byte);
  }
  return bytes;
}

}  // namespace

std::size_t utf8_hanzi_length(std::string_view text) {
  const utf8_char c = first_utf8_char(text);
  const bool hanzi = std::any_of(hanzi_ranges.begin(), hanzi_ranges.end(), [c](code_range r) {
    return r.first <= c.code && c.code <= r.last;
  });
  return hanzi ? c.size : 0;
}

bool is_gbk_double_byte(std::string_view text) {
  if (text.size() != 2) return false;
  const unsigned lead = byte_at(text, 0);
  const unsigned trail = byte_at(text, 1);
  return lead >= 0x81 && lead <= 0xfe && trail >= 0x40 && trail <= 0xfe && trail != 0x7f;
}

bool is_big5_double_byte(std::string_view text) {
  if (text.size() != 2) return false;
  const unsigned lead = byte_at(text, 0);
  return lead >= 0x81 && lead <= 0xfe && is_big5_trail(byte_at(text, 1));
}

bool is_one_hanzi(std::string_view text, hanzi_encoding encoding) {
  switch (encoding) {
    case hanzi_encoding::gbk:
      return is_gbk_double_byte(text);
    case hanzi_encoding::big5:
      return is_big5_double_byte(text);
    case hanzi_encoding::utf8:
      break;
  }
  // Empty text needs its own test, as its length equals the 0 that means no Hanzi.
  return !text.empty() && utf8_hanzi_length(text) == text.size();
}

std::optional<std::string> hanzi_as_utf8(std::string_view character, hanzi_encoding encoding) {
  if (encoding == hanzi_encoding::utf8) {
    if (!is_one_hanzi(character, encoding)) return std::nullopt;
    return std::string(character);
  }
  const std::uint16_t code = char_code(character, encoding);
  if (code == 0) return std::nullopt;
  return utf8_of_key(the_pinyin_dictionary.utf8_keys[code - 1u]);
}

hanzi_script script_of(std::string_view character, hanzi_encoding encoding) {
  const std::uint16_t code = char_code(character, encoding);
  if (code == 0) return hanzi_script::either;
  switch (the_pinyin_dictionary.char_scripts[code - 1u]) {
    case detail::script_traditional:
      return hanzi_script::traditional;
    case detail::script_simplified:
      return hanzi_script::simplified;
    default:
      return hanzi_script::either;
  }
}

std::optional<std::string_view> hanzi_reading(std::string_view character, hanzi_encoding encoding) {
  return read_hanzi_run(std::span(&character, 1), encoding).front();
}

std::vector<std::optional<std::string_view>> read_hanzi_run(std::span<const std::string_view> chars,
                                                            hanzi_encoding encoding,
                                                            bool traditional) {
  std::vector<std::uint16_t> codes;
  codes.reserve(chars.size());
  for (const std::string_view c : chars) codes.push_back(char_code(c, encoding));
  // Must come before the split, which looks words up by the numbers left here.
  simplify(codes, traditional);
  return split_into_words(codes);
}

}  // namespace kalvetta
