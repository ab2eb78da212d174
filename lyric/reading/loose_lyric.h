// Reading a lyric typed loosely (in capitals, with a tone, a tone mark or a
// u-umlaut) as the toneless lowercase spelling of the syllable table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lyric/text/blanks.h"

namespace kalvetta {

// The letters `typed` spells once loosened, for the caller to look up in the
// syllable table or a voicebank's own lyrics: blanks (space, tab) around it
// and one tone digit 0-5 at its end are dropped, ASCII letters lower-cased,
// tone marks taken off (UTF-8, precomposed or combining), and u-umlaut
// (precomposed, combining, "u:" or "v") written as the table writes it: u
// after j, q, x, y and before e after n, l (jue, nue), else v (nv, lv).
// Returns nothing unless the result is one or more letters a-z, so what was
// already a plain syllable comes back unchanged, and a rest ("R" gives "r")
// or a "-" is the caller's to recognise first.
std::optional<std::string> loose_syllable(std::string_view typed);

}  // namespace kalvetta
