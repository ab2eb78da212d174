#include "lyric/voicebank/alias_choice.h"

#include <algorithm>

#include "lyric/syllables/lyric_kinds.h"
#include "lyric/syllables/syllable_spelling.h"
#include "lyric/syllables/syllable_table.h"

namespace kalvetta {
namespace {

// Whether a [REPLACE] key or value can stand for a sung note at all.
bool can_be_sung(std::string_view text) {
  return !text.empty() && !is_rest_lyric(text) && text != repeat_lyric;
}

// What `lyric` is sung from by the [REPLACE] section, if anything usable.
std::optional<std::string_view> replacement_for(const voicebank& bank, std::string_view lyric) {
  if (!can_be_sung(lyric)) return std::nullopt;
  const std::optional<std::string_view> replacement = bank.replacement_of(lyric);
  if (!replacement || !can_be_sung(*replacement)) return std::nullopt;
  return replacement;
}

std::optional<std::string_view> built_in_vowel(std::string_view syllable) {
  const std::optional<int> found = find_syllable(syllable);
  if (!found) return std::nullopt;
  return fill_table().s1[static_cast<std::size_t>(*found)];
}

// The vowel of a syllable the table lacks but its spelling makes: that the
// bank gives a like syllable, else the table's.
std::optional<std::string_view> spelt_vowel(const voicebank& bank, std::string_view lyric) {
  const std::optional<spelt_syllable> spelt = spell_syllable(lyric);
  if (!spelt) return std::nullopt;
  const std::vector<std::string_view> like = syllables_like(*spelt);
  if (like.empty()) return std::nullopt;
  for (const std::string_view syllable : like) {
    if (const auto vowel = bank.vowel_of(syllable)) return vowel;
  }
  return built_in_vowel(like.front());
}

// Whether the bank records `sung` in some form a note could be written in.
bool records_any_form(const voicebank& bank, std::string_view sung) {
  if (bank.has_alias(sung)) return true;
  std::string form = "- ";
  if (bank.has_alias(form.append(sung))) return true;
  const auto after = [&](std::string_view vowel) {
    form.assign(vowel).append(" ").append(sung);
    return bank.has_alias(form);
  };
  const std::vector<std::string_view> names = bank.vowel_names();
  if (std::any_of(names.begin(), names.end(), after)) return true;
  const auto& table = fill_table().s1;
  return std::any_of(table.begin(), table.end(), after);
}

}  // namespace

std::optional<sung_syllable> find_sung(const voicebank& bank, std::string_view lyric) {
  const std::optional<int> built_in = find_syllable(lyric);
  std::optional<std::string_view> vowel = bank.vowel_of(lyric);
  // A group of breaths and the like is written as typed and ends a phrase.
  if (vowel && !built_in && !bank.is_sung_vowel(*vowel)) return std::nullopt;
  const std::optional<std::string_view> replacement = replacement_for(bank, lyric);
  if (vowel || built_in) {
    if (!vowel && replacement) vowel = bank.vowel_of(*replacement);
    if (!vowel) vowel = fill_table().s1[static_cast<std::size_t>(*built_in)];
    return sung_syllable{*vowel, replacement.value_or(lyric)};
  }
  if (replacement) {
    vowel = bank.vowel_of(*replacement);
    if (!vowel) vowel = built_in_vowel(*replacement);
    if (!vowel) vowel = spelt_vowel(bank, *replacement);
    if (!vowel) return std::nullopt;
    return sung_syllable{*vowel, *replacement};
  }
  vowel = spelt_vowel(bank, lyric);
  if (!vowel || !records_any_form(bank, lyric)) return std::nullopt;
  return sung_syllable{*vowel, lyric};
}

namespace {

// The chosen one of `forms`, noting in `report` a note that does not get
// the wanted one.
std::string_view chosen(const std::vector<std::string>& forms,
                        std::vector<std::string>::const_iterator found, alias_report& report) {
  if (found == forms.begin()) return forms.front();
  report.note(forms.front(), found == forms.end() ? std::string_view() : *found);
  return found == forms.end() ? forms.front() : *found;
}

}  // namespace

std::string_view choose_alias(const voicebank& bank, const std::vector<std::string>& forms,
                              alias_report& report) {
  return chosen(forms,
                std::find_if(forms.begin(), forms.end(),
                             [&bank](const std::string& form) { return bank.has_alias(form); }),
                report);
}

std::string_view choose_alias_at(const voicebank& bank, const std::vector<std::string>& forms,
                                 std::optional<std::int32_t> notenum, alias_report& report) {
  auto found = std::find_if(forms.begin(), forms.end(), [&](const std::string& form) {
    return bank.has_alias_at(form, notenum);
  });
  if (found == forms.end()) {
    // UTAU, which looks the alias up at the note's pitch, then as it stands,
    // sings another pitch's recording only when told to avoid missing sounds.
    found = std::find_if(forms.begin(), forms.end(),
                         [&bank](const std::string& form) { return bank.has_alias(form); });
  }
  return chosen(forms, found, report);
}

}  // namespace kalvetta
