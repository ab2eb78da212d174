// The keys and headers of the lines the converter writes of its own, with
// the slack that line_writer reads past them.
#pragma once

#include "lyric/text/line_writer.h"

namespace kalvetta {

inline constexpr padded_text lyric_key_text("Lyric=");
inline constexpr padded_text rest_lyric_line("Lyric=R");
inline constexpr padded_text length_key_text("Length=");
inline constexpr padded_text intensity_key_text("Intensity=");
// The header of a section the converter adds to a song (UTAU numbers it on
// loading), and to a plugin's file, where the editor inserts it as a note.
inline constexpr padded_text new_section_header("[#0000]");
inline constexpr padded_text insert_section_header("[#INSERT]");
inline constexpr padded_text next_section_header("[#NEXT]");

}  // namespace kalvetta
