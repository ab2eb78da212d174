#include "lyric/voicebank/alias_choice.h"

#include <algorithm>

#include "lyric/syllables/syllable_table.h"

namespace kalvetta {

std::optional<sung_syllable> find_sung(const voicebank& bank, std::string_view lyric) {
  const std::optional<int> built_in = find_syllable(lyric);
  std::optional<std::string_view> vowel = bank.vowel_of(lyric);
  if (!vowel && !built_in) return std::nullopt;
  const std::optional<std::string_view> replacement = bank.replacement_of(lyric);
  if (!vowel && replacement) vowel = bank.vowel_of(*replacement);
  if (!vowel) vowel = fill_table().s1[static_cast<std::size_t>(*built_in)];
  return sung_syllable{*vowel, replacement.value_or(lyric)};
}

std::string_view choose_alias(const voicebank& bank, const std::vector<std::string>& forms,
                              alias_report& report) {
  const auto found = std::find_if(forms.begin(), forms.end(), [&bank](const std::string& form) {
    return bank.has_alias(form);
  });
  if (found == forms.begin()) return forms.front();
  report.note(forms.front(), found == forms.end() ? std::string_view() : *found);
  return found == forms.end() ? forms.front() : *found;
}

}  // namespace kalvetta
