// What the notes of one file asked for and did not get as asked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kalvetta {

// Counts the notes that were given something other than what they asked
// for, and lists the first few things asked for.
struct note_report {
  static constexpr std::size_t most_listed = 10;

  // Notes given something other than what they asked for.
  std::size_t changed = 0;
  // Notes given nothing for what they asked for.
  std::size_t unmet = 0;
  // The first `most_listed` distinct things asked for, in the order met,
  // each with what was given instead, or an empty text when nothing was.
  std::vector<std::pair<std::string, std::string>> listed;
  // The other distinct things asked for, left out of `listed`.
  std::unordered_set<std::string> left_out;

  bool empty() const { return changed == 0 && unmet == 0; }
  void clear() { *this = {}; }
  // Counts a note that asked for `asked` and got `given`, empty for nothing.
  void note(std::string_view asked, std::string_view given);
};

}  // namespace kalvetta
