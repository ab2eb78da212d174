// The layout of the generated pinyin dictionary (pinyin_dictionary_data.cpp,
// written by tools/make_pinyin_table.py); pinyin_dictionary.h reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kalvetta::detail {

// Characters are numbered by the order of their UTF-8 bytes; readings are
// numbers into reading_pool.
struct pinyin_dictionary_data {
  // Each character's UTF-8 bytes as one number, first byte highest; sorted.
  std::span<const std::uint32_t> utf8_keys;
  // The most frequent reading of the character utf8_keys[i] numbers.
  std::span<const std::uint16_t> char_readings;
  // For each GBK double-byte code, at (lead - 0x81) * 191 + trail - 0x40,
  // its character's number plus one, or 0 for a code of no character here.
  std::span<const std::uint16_t> gbk_chars;
  // Phrases of up to four characters: each character's number plus one in
  // 16 bits, the first highest, unused places 0; sorted.
  std::span<const std::uint64_t> phrase_keys;
  // Four readings for each phrase key, one for each of its characters.
  std::span<const std::uint16_t> phrase_readings;
  // Reading r is reading_pool[reading_offsets[r], reading_offsets[r + 1]).
  std::span<const std::uint16_t> reading_offsets;
  std::string_view reading_pool;
  // The GBK codes (lead byte highest) of the Hanzi of GBK that have no
  // reading here, sorted, and the UTF-8 bytes of each, as in utf8_keys.
  std::span<const std::uint16_t> unread_gbk_codes;
  std::span<const std::uint32_t> unread_gbk_utf8;
};

inline constexpr std::size_t gbk_trail_count = 0xff - 0x40;
inline constexpr std::size_t longest_phrase = 4;

extern const pinyin_dictionary_data the_pinyin_dictionary;

}  // namespace kalvetta::detail
