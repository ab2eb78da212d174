// Readings of Hanzi lyrics from a dictionary built into the program (derived
// from rime-pinyin-simp and OpenCC; see THIRD_PARTY.md). Readings are
// toneless pinyin spelled as the syllable table spells it (nv, lue, ju), but
// need not be syllables of the table: a few characters read m, ng, yo or hm.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvetta {

// How the bytes of a character are to be read; the caller knows it. Big5 is
// Windows code page 950.
enum class hanzi_encoding { utf8, gbk, big5 };

// The byte length of the Hanzi that `text` starts with in well-formed UTF-8
// (a CJK unified or compatibility ideograph, or U+3007), or 0 when it does
// not start with one.
std::size_t utf8_hanzi_length(std::string_view text);

// Whether `text` is exactly one GBK double-byte character: a lead byte
// 0x81-0xFE and a trail byte 0x40-0xFE other than 0x7F.
bool is_gbk_double_byte(std::string_view text);

// Whether `text` is exactly one Big5 double-byte character: a lead byte
// 0x81-0xFE and a trail byte 0x40-0x7E or 0xA1-0xFE.
bool is_big5_double_byte(std::string_view text);

// Whether `text` is exactly one character that can have a reading: one UTF-8
// Hanzi, or one double-byte character of `encoding`.
bool is_one_hanzi(std::string_view text, hanzi_encoding encoding);

// The UTF-8 bytes of the Hanzi that `character` is in `encoding`, whether
// the dictionary reads it or not; nothing when it is no Hanzi (a symbol, a
// kana, no character). For reports: lyrics are never transcoded.
std::optional<std::string> hanzi_as_utf8(std::string_view character, hanzi_encoding encoding);

// Which script alone writes a character.
enum class hanzi_script { either, traditional, simplified };

// The script that alone writes the Hanzi `character`, as OpenCC's tables
// tell it; `either` also for no Hanzi.
hanzi_script script_of(std::string_view character, hanzi_encoding encoding);

// The reading of the one character whose bytes are `character` read alone,
// if the dictionary has it: as read_hanzi_run reads a run of one.
std::optional<std::string_view> hanzi_reading(std::string_view character, hanzi_encoding encoding);

// The readings of a run of consecutive characters, each element one
// character's bytes. Traditional characters are first read as the
// simplified ones that OpenCC's tw2s makes of them: when `traditional`,
// every character and phrase it converts, else only the characters that
// simplified text never writes. The run is then split into the dictionary's
// words (a character alone being one) whose probabilities give the highest
// product, and each character takes its reading in its word. An element
// that is not a character with a reading gets nothing and ends any word.
// The views point into the program's data.
std::vector<std::optional<std::string_view>> read_hanzi_run(std::span<const std::string_view> chars,
                                                            hanzi_encoding encoding,
                                                            bool traditional = false);

}  // namespace kalvetta
