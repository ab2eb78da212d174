// Readings of Hanzi lyrics from a dictionary built into the program (derived
// from rime-pinyin-simp; see THIRD_PARTY.md). Readings are toneless pinyin
// spelled as the syllable table spells it (nv, lue, ju), but need not be
// syllables of the table: a few characters read m, ng, yo or hm.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvetta {

// How the bytes of a character are to be read; the caller knows it.
enum class hanzi_encoding { utf8, gbk };

// The byte length of the Hanzi that `text` starts with in well-formed UTF-8
// (a CJK unified or compatibility ideograph, or U+3007), or 0 when it does
// not start with one.
std::size_t utf8_hanzi_length(std::string_view text);

// Whether `text` is exactly one GBK double-byte character: a lead byte
// 0x81-0xFE and a trail byte 0x40-0xFE other than 0x7F.
bool is_gbk_double_byte(std::string_view text);

// Whether `text` is exactly one character that can have a reading: one UTF-8
// Hanzi, or one GBK double-byte character.
bool is_one_hanzi(std::string_view text, hanzi_encoding encoding);

// The UTF-8 bytes of the Hanzi whose GBK double-byte code is `character`,
// whether the dictionary reads it or not; nothing when it is no Hanzi (a
// symbol, a kana, no character). For reports: lyrics are never transcoded.
std::optional<std::string> gbk_hanzi_as_utf8(std::string_view character);

// The most frequent reading of the one character whose bytes are
// `character`, if the dictionary has that character.
std::optional<std::string_view> hanzi_reading(std::string_view character, hanzi_encoding encoding);

// The readings of a run of consecutive characters, each element one
// character's bytes: a character within a dictionary phrase (the longest
// that starts at the first character not yet read, from left to right)
// gets its reading in that phrase, any other its most frequent reading,
// and an element that is not a character of the dictionary nothing; such an
// element also ends any phrase. The views point into the program's data.
std::vector<std::optional<std::string_view>> read_hanzi_run(std::span<const std::string_view> chars,
                                                            hanzi_encoding encoding);

}  // namespace kalvetta
