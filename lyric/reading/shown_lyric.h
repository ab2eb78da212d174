// A lyric as a report shows it: in UTF-8, taken from the encoding its file
// was read in. Lyrics themselves are never transcoded.
#pragma once

#include <string>
#include <string_view>

#include "lyric/reading/lyric_encoding.h"

namespace kalvetta {

// `typed` in UTF-8: in a GBK or Big5 file, its Hanzi when it is made of
// Hanzi (blanks around them aside); else `typed` as it is, as no other
// lyric of a file in another encoding is listed.
std::string shown_lyric(std::string_view typed, lyric_charset charset);

}  // namespace kalvetta
