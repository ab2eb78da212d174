// The lyrics of a whole UST text as the converter meets them, and the
// encoding in which its Hanzi lyrics are read.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lyric/reading/pinyin_dictionary.h"

namespace kalvetta {

// The lyric of every line of `text` that the converter takes as a Lyric
// line (one with "Lyric=" and neither "Length=" nor "Intensity="), in order:
// the line from its seventh byte on. Lines are split as the converter splits
// them; the views point into `text`.
std::vector<std::string_view> lyrics_of(std::string_view text);

// Whether every byte of `text` is ASCII.
bool is_ascii(std::string_view text);

// Whether `text` is well-formed UTF-8 (shortest forms, no surrogates, at
// most U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The encoding of the Hanzi lyrics of `text`: UTF-8 when it starts with a
// UTF-8 byte-order mark, when its [#SETTING] section has a line
// "Charset=UTF-8" (the value in any case), or when every lyric with a byte
// of 0x80 or more is valid UTF-8; else GBK when at least as many of its
// lyrics that are one GBK double-byte character (blanks around them aside)
// are in GB2312's Hanzi rows (lead 0xB0-0xF7, trail 0xA1-0xFE) as outside
// them; else nothing, as for Shift-JIS, whose kana and common kanji all lie
// outside those rows: then no lyric is read as Hanzi.
std::optional<hanzi_encoding> lyric_encoding(std::string_view text);

}  // namespace kalvetta
