// A lyric as a report shows it: in UTF-8, taken from the encoding its file
// was read in. Lyrics themselves are never transcoded.
#pragma once

#include <string>
#include <string_view>

#include "lyric/reading/lyric_encoding.h"

namespace kalvetta {

// `typed` in UTF-8: in a GBK or Big5 file, its Hanzi when it is made of
// Hanzi (blanks around them aside); in a Shift-JIS file, its kana and ASCII
// when it is made of those; else `typed` as it is.
std::string shown_lyric(std::string_view typed, lyric_charset charset);

}  // namespace kalvetta
