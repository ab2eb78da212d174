#include "lyric/reading/pinyin_dictionary.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "lyric/reading/pinyin_dictionary_data.h"

namespace kalvetta {
namespace {

using detail::the_pinyin_dictionary;

// Bounds of UTF-8 sequences of one length, as numbers of their bytes with
// the first byte highest, which keeps the order of the characters.
struct utf8_range {
  std::uint32_t first;
  std::uint32_t last;
};

// U+3007, U+3400-U+4DBF, U+4E00-U+9FFF and U+F900-U+FAFF.
constexpr std::array<utf8_range, 4> three_byte_hanzi{{
    {0xe38087, 0xe38087},
    {0xe39080, 0xe4b6bf},
    {0xe4b880, 0xe9bfbf},
    {0xefa480, 0xefabbf},
}};
// Planes 2 and 3, which hold ideographs only: U+20000-U+3FFFF.
constexpr utf8_range four_byte_hanzi{0xf0a08080, 0xf0bfbfbf};

unsigned byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

std::uint32_t packed_bytes(std::string_view text) {
  std::uint32_t packed = 0;
  for (std::size_t i = 0; i < text.size(); ++i) packed = packed << 8 | byte_at(text, i);
  return packed;
}

bool in_range(std::uint32_t packed, utf8_range r) { return r.first <= packed && packed <= r.last; }

// The character's number in the dictionary plus one, or 0 when the
// dictionary does not have it: the form a phrase key holds.
std::uint16_t char_code(std::string_view character, hanzi_encoding encoding) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  if (!is_one_hanzi(character, encoding)) return 0;
  if (encoding == hanzi_encoding::gbk) {
    return d.gbk_chars[(byte_at(character, 0) - 0x81) * detail::gbk_trail_count +
                       byte_at(character, 1) - 0x40];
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
    if (byte != 0 || !bytes.empty()) bytes.push_back(byte);
  }
  return bytes;
}

std::string_view reading_text(std::uint16_t reading) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  const std::size_t begin = d.reading_offsets[reading];
  return d.reading_pool.substr(begin, d.reading_offsets[reading + 1u] - begin);
}

// Reads the longest phrase of two or more characters that starts at
// codes[start] into readings, and returns its length, or 0 when none does.
std::size_t read_phrase(std::span<const std::uint16_t> codes, std::size_t start,
                        std::span<std::optional<std::string_view>> readings) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  std::size_t known = 0;
  while (known < detail::longest_phrase && start + known < codes.size() && codes[start + known]) {
    ++known;
  }
  for (std::size_t length = known; length >= 2; --length) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < detail::longest_phrase; ++i) {
      key = key << 16 | (i < length ? codes[start + i] : 0u);
    }
    const auto found = std::lower_bound(d.phrase_keys.begin(), d.phrase_keys.end(), key);
    if (found == d.phrase_keys.end() || *found != key) continue;
    const auto phrase = static_cast<std::size_t>(found - d.phrase_keys.begin());
    for (std::size_t i = 0; i < length; ++i) {
      readings[start + i] = reading_text(d.phrase_readings[phrase * detail::longest_phrase + i]);
    }
    return length;
  }
  return 0;
}

}  // namespace

std::size_t utf8_hanzi_length(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned lead = byte_at(text, 0);
  const std::size_t length = lead >= 0xe0 && lead <= 0xef ? 3 : lead == 0xf0 ? 4 : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte_at(text, i) & 0xc0) != 0x80) return 0;
  }
  const std::uint32_t packed = packed_bytes(text.substr(0, length));
  if (length == 4) return in_range(packed, four_byte_hanzi) ? 4 : 0;
  const bool hanzi = std::any_of(three_byte_hanzi.begin(), three_byte_hanzi.end(),
                                 [packed](utf8_range r) { return in_range(packed, r); });
  return hanzi ? 3 : 0;
}

bool is_gbk_double_byte(std::string_view text) {
  if (text.size() != 2) return false;
  const unsigned lead = byte_at(text, 0);
  const unsigned trail = byte_at(text, 1);
  return lead >= 0x81 && lead <= 0xfe && trail >= 0x40 && trail <= 0xfe && trail != 0x7f;
}

bool is_one_hanzi(std::string_view text, hanzi_encoding encoding) {
  if (encoding == hanzi_encoding::gbk) return is_gbk_double_byte(text);
  return !text.empty() && utf8_hanzi_length(text) == text.size();
}

std::optional<std::string> gbk_hanzi_as_utf8(std::string_view character) {
  const detail::pinyin_dictionary_data& d = the_pinyin_dictionary;
  if (const std::uint16_t code = char_code(character, hanzi_encoding::gbk)) {
    return utf8_of_key(d.utf8_keys[code - 1u]);
  }
  if (!is_gbk_double_byte(character)) return std::nullopt;
  const auto gbk = static_cast<std::uint16_t>(byte_at(character, 0) << 8 | byte_at(character, 1));
  const auto found = std::lower_bound(d.unread_gbk_codes.begin(), d.unread_gbk_codes.end(), gbk);
  if (found == d.unread_gbk_codes.end() || *found != gbk) return std::nullopt;
  return utf8_of_key(
      d.unread_gbk_utf8[static_cast<std::size_t>(found - d.unread_gbk_codes.begin())]);
}

std::optional<std::string_view> hanzi_reading(std::string_view character, hanzi_encoding encoding) {
  const std::uint16_t code = char_code(character, encoding);
  if (code == 0) return std::nullopt;
  return reading_text(the_pinyin_dictionary.char_readings[code - 1u]);
}

std::vector<std::optional<std::string_view>> read_hanzi_run(std::span<const std::string_view> chars,
                                                            hanzi_encoding encoding) {
  std::vector<std::uint16_t> codes;
  codes.reserve(chars.size());
  for (const std::string_view c : chars) codes.push_back(char_code(c, encoding));
  std::vector<std::optional<std::string_view>> readings(chars.size());
  for (std::size_t i = 0; i < codes.size();) {
    const std::size_t matched = read_phrase(codes, i, readings);
    if (matched > 0) {
      i += matched;
      continue;
    }
    if (codes[i] != 0)
      readings[i] = reading_text(the_pinyin_dictionary.char_readings[codes[i] - 1u]);
    ++i;
  }
  return readings;
}

}  // namespace kalvetta
