// The lyrics that are no syllable but still mean something to the converter.
#pragma once

#include <string_view>

namespace kalvetta {

// A rest: UTAU's "R", or "r" as some singers type it.
constexpr bool is_rest_lyric(std::string_view lyric) { return lyric == "R" || lyric == "r"; }

// A "-": the note goes on singing the vowel before it.
inline constexpr std::string_view repeat_lyric = "-";

}  // namespace kalvetta
