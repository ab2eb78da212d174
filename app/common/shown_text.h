// Texts from a file as a report line prints them: short, and with no byte
// that a terminal would take as a command.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kalvetta {

// The most characters of a lyric that a report line shows; a byte that is
// not valid UTF-8 counts as half of one.
inline constexpr std::size_t most_shown_characters = 40;

// `text` with each control character (C0, DEL, and C1 written in UTF-8)
// shown as "\xNN", NN its code in capital hexadecimal; every other byte,
// also one that is not valid UTF-8, is kept.
std::string escaped_text(std::string_view text);

// escaped_text of the first most_shown_characters of `text`, followed by
// "…" when some of it is left out.
std::string shortened_text(std::string_view text);

}  // namespace kalvetta
