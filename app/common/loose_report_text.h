// Telling the user what was read of a file's lyrics read loosely.
#pragma once

#include <ostream>
#include <string_view>

#include "lyric/reading/lyric_readings.h"

namespace kalvetta {

// Writes, for the converted file `name`, "NAME: Japanese lyrics, no Hanzi
// read" when its lyrics were taken as Japanese, then its report of the
// lyrics read as pinyin and not read (write_note_report).
void write_loose_report(std::ostream& out, std::string_view name, const loose_report& report);

}  // namespace kalvetta
