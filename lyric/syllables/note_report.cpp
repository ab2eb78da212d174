/*
 * Tallies every call, but records each distinct request once, with the answer it got first.
 */
#include "lyric/syllables/note_report.h"

#include <algorithm>

namespace kalvetta {

void note_report::note(std::string_view asked, std::string_view given) {
  ++(given.empty() ? unmet : changed);
  const auto same = [asked](const auto& entry) { return entry.first == asked; };
  if (std::any_of(listed.begin(), listed.end(), same)) return;
  if (listed.size() < most_listed) {
    listed.emplace_back(asked, given);
  } else {
    // The set drops repeats itself, so the search above needs to cover only `listed`.
    left_out.emplace(asked);
  }
}

}  // namespace kalvetta
