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

// Whether the UST text `text` says it is UTF-8: a UTF-8 byte-order mark at
// its start, or a line "Charset=UTF-8" (the value in any case) in its
// [#VERSION] or [#SETTING] section.
bool declares_utf8(std::string_view text);

// Whether every byte of `text` is ASCII.
bool is_ascii(std::string_view text);

// What a file's lyrics are written in.
enum class lyric_charset { utf8, gbk, big5, shift_jis };

struct lyric_encoding_guess {
  lyric_charset charset = lyric_charset::utf8;
  // Whether the lyrics hold kana: then none of their Hanzi are read.
  bool japanese = false;
  // Whether its Hanzi are read as traditional text.
  bool traditional = false;

  // The encoding its Hanzi are read in, or nothing when they are not read.
  std::optional<hanzi_encoding> hanzi() const;
};

// How the lyrics of `text` are read. UTF-8 when it starts with a UTF-8
// byte-order mark or its [#VERSION] or [#SETTING] section has a line
// "Charset=UTF-8" (the value in any case), or when none of its lyrics has a
// byte of 0x80 or more; then Japanese when a lyric holds a kana. Else, when
// all its lyrics are valid UTF-8 and one holds a kana, Japanese UTF-8;
// Japanese Shift-JIS when most of the double-byte characters of its lyrics
// read as Shift-JIS are kana, or a lyric is an odd number of bytes 0xA1-0xDF
// (half-width kana, which GBK cannot hold so); else the one of UTF-8 (when valid), GBK and Big5 in
// which the most of its lyrics are one Hanzi with a reading (or, in UTF-8
// only, a marked letter read as a syllable), a tie going to GBK, then Big5,
// but valid UTF-8 that none of them reads staying UTF-8. Its Hanzi are read
// as traditional text in Big5, or when more of its one-Hanzi lyrics are
// characters that only traditional text writes than only simplified text.
// A text that declares no UTF-8 but is known to be `written_in` a charset
// (by the code page of the program that wrote it) is taken to be in that
// one, unless its kana make it Japanese.
lyric_encoding_guess lyric_encoding(std::string_view text,
                                    std::optional<lyric_charset> written_in = std::nullopt);

}  // namespace kalvetta
