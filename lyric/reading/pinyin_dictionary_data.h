// The layout of the generated pinyin dictionary (pinyin_dictionary_data.cpp,
// written by tools/make_pinyin_table.py); pinyin_dictionary.h reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kalvetta::detail {

// Characters are numbered by the order of their UTF-8 bytes; readings are
// numbers into reading_pool. Words and phrases are keys of up to four
// character numbers plus one in 16 bits each, the first highest, unused
// places 0.
struct pinyin_dictionary_data {
  // Each character's UTF-8 bytes as one number, first byte highest; sorted.
  std::span<const std::uint32_t> utf8_keys;
  // The most probable reading of each character, or no_reading.
  std::span<const std::uint16_t> char_readings;
  // What each character costs read as a word alone (see word_costs).
  std::span<const std::uint8_t> char_costs;
  // The number of the character that OpenCC's tw2s makes of each character
  // alone: its own where it makes no other.
  std::span<const std::uint16_t> simplified_chars;
  // For each character, script_traditional or script_simplified where only
  // text in that script writes it, else 0.
  std::span<const std::uint8_t> char_scripts;
  // For each GBK double-byte code, at (lead - 0x81) * gbk_trail_count +
  // trail - 0x40, its character's number plus one, or 0 for a code of no
  // Hanzi.
  std::span<const std::uint16_t> gbk_chars;
  // The same for Big5 (code page 950), at (lead - 0x81) * big5_trail_count
  // + the trail's place among 0x40-0x7E, 0xA1-0xFE.
  std::span<const std::uint16_t> big5_chars;
  // The dictionary's words of two to four characters; sorted.
  std::span<const std::uint64_t> word_keys;
  // Minus the log of each word's probability, in eighths of a bit, at most
  // 255.
  std::span<const std::uint8_t> word_costs;
  // The words, by their place in word_keys (sorted), that are not read as
  // their characters' own readings, and four readings for each.
  std::span<const std::uint32_t> respelled_words;
  std::span<const std::uint16_t> respelled_readings;
  // Traditional phrases whose tw2s form differs from their characters'
  // one by one (sorted), and that form, as a key of the same length.
  std::span<const std::uint64_t> phrase_keys;
  std::span<const std::uint64_t> phrase_chars;
  // Reading r is reading_pool[reading_offsets[r], reading_offsets[r + 1]).
  std::span<const std::uint16_t> reading_offsets;
  std::string_view reading_pool;
};

inline constexpr std::uint16_t no_reading = 0xffff;
inline constexpr std::uint8_t script_traditional = 1;
inline constexpr std::uint8_t script_simplified = 2;
inline constexpr std::size_t gbk_trail_count = 0xff - 0x40;
inline constexpr std::size_t big5_trail_count = (0x7f - 0x40) + (0xff - 0xa1);
inline constexpr std::size_t longest_word = 4;

extern const pinyin_dictionary_data the_pinyin_dictionary;

}  // namespace kalvetta::detail
