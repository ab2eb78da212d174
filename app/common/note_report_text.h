// Telling the user which lyrics were not sung as asked: read loosely, or
// missing from the voicebank.
#pragma once

#include <ostream>
#include <string_view>

#include "lyric/syllables/note_report.h"

namespace kalvetta {

// How a report names its two counts.
struct report_words {
  std::string_view changed;  // "read as pinyin"
  std::string_view unmet;    // "not read"
};

inline constexpr report_words loose_words{"read as pinyin", "not read"};
inline constexpr report_words alias_words{"sung from another alias", "not in the voicebank"};

// Writes, for the converted file `name`, the line "NAME: N lyrics CHANGED,
// M UNMET" and one line for each entry listed in `report`, "  ASKED ->
// GIVEN" or "  ASKED (UNMET)", the name escaped and the lyrics shortened
// (shown_text.h); nothing when the report is empty.
void write_note_report(std::ostream& out, std::string_view name, const note_report& report,
                       const report_words& words);

// Writes, for the converted file `name`, the line "NAME: CVVC, as WHY":
// `chosen_by` ("--cvvc asks"), or the voicebank when it is empty.
void write_cvvc_line(std::ostream& out, std::string_view name, std::string_view chosen_by);

}  // namespace kalvetta
