#include "lyric/syllables/syllable_spelling.h"

#include <array>
#include <unordered_set>

#include "lyric/syllables/syllable_table.h"

namespace kalvetta {
namespace {

// Longest first, so that "zh" is found before "z".
constexpr std::array<std::string_view, 23> initials = {"zh", "ch", "sh", "b", "p", "m", "f", "d",
                                                       "t",  "n",  "l",  "g", "k", "h", "j", "q",
                                                       "x",  "r",  "z",  "c", "s", "y", "w"};

// The initial `text` starts with, if any, by the list above.
std::string_view initial_of(std::string_view text) {
  for (const std::string_view initial : initials) {
    if (text.size() > initial.size() && text.starts_with(initial)) return initial;
  }
  return {};
}

// Which kind an initial is: the finals "i" and "u" sound differently after
// each kind.
int kind_of(std::string_view initial) {
  if (initial == "z" || initial == "c" || initial == "s") return 1;
  if (initial == "zh" || initial == "ch" || initial == "sh" || initial == "r") return 2;
  if (initial == "j" || initial == "q" || initial == "x" || initial == "y") return 3;
  return 0;
}

// Every final that follows an initial in some table syllable.
const std::unordered_set<std::string_view>& finals() {
  static const std::unordered_set<std::string_view> all = [] {
    std::unordered_set<std::string_view> found;
    for (const std::string_view syllable : fill_table().s0) {
      const std::string_view initial = initial_of(syllable);
      if (!initial.empty()) found.insert(syllable.substr(initial.size()));
    }
    return found;
  }();
  return all;
}

}  // namespace

std::optional<spelt_syllable> spell_syllable(std::string_view text) {
  const std::string_view initial = initial_of(text);
  if (initial.empty()) return std::nullopt;
  const std::string_view final = text.substr(initial.size());
  if (!finals().contains(final)) return std::nullopt;
  return spelt_syllable{initial, final};
}

std::vector<std::string_view> syllables_like(const spelt_syllable& spelt) {
  std::vector<std::string_view> same_kind;
  std::vector<std::string_view> any_kind;
  for (const std::string_view syllable : fill_table().s0) {
    const auto other = spell_syllable(syllable);
    if (!other || other->final != spelt.final) continue;
    any_kind.push_back(syllable);
    if (kind_of(other->initial) == kind_of(spelt.initial)) same_kind.push_back(syllable);
  }
  return same_kind.empty() ? any_kind : same_kind;
}

}  // namespace kalvetta
