// Telling the user which lyrics the voicebank does not have as wanted.
#pragma once

#include <ostream>
#include <string_view>

#include "lyric/alias_choice.h"

namespace kalvetta {

// Writes, for the converted file `name`, the line "NAME: N lyrics sung from
// another alias, M not in the voicebank" and one line for each alias
// listed in `report`; nothing when the report is empty.
void write_alias_report(std::ostream& out, std::string_view name, const alias_report& report);

}  // namespace kalvetta
