#include "lyric/syllables/note_report.h"

#include <algorithm>

namespace kalvetta {

void note_report::note(std::string_view asked, std::string_view given) {
  ++(given.empty() ? unmet : changed);
  if (listed.size() == most_listed) return;
  const auto same = [asked](const auto& entry) { return entry.first == asked; };
  if (std::none_of(listed.begin(), listed.end(), same)) listed.emplace_back(asked, given);
}

}  // namespace kalvetta
