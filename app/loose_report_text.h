// Telling the user which lyrics were read loosely, and which could not be.
#pragma once

#include <ostream>
#include <string_view>

#include "lyric/lyric_readings.h"

namespace kalvetta {

// Writes, for the converted file `name`, the line "NAME: N lyrics read as
// pinyin, M not read" and one line for each lyric listed in `report`;
// nothing when the report is empty.
void write_loose_report(std::ostream& out, std::string_view name, const loose_report& report);

}  // namespace kalvetta
