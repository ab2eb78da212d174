/*
 * Builds the alias text a note of a CVVC bank is written with, and finds the consonant the note
 * starts with. cvvc_form cuts a pattern at its commas, filled puts each mark's text in through
 * mark_value, and the results are looked up in the bank in order. No state is kept here, so every
 * answer rests on what the bank has already read.
 */
#include "lyric/voicebank/cvvc_choice.h"

#include <vector>

#include "lyric/syllables/syllable_spelling.h"

namespace kalvetta {
namespace {

// What the mark `name` (between its '%' signs) stands for, if it is one.
std::optional<std::string_view> mark_value(std::string_view name, const cvvc_marks& marks,
                                           const voicebank& bank) {
  if (name == "CV") return marks.cv;
  if (name == "c") return marks.consonant;
  if (name == "v") return marks.vowel_before;
  if (name == "V") return marks.vowel_alias;
  if (name == "vcpad") return bank.vc_pad();
  if (name == "VCVPAD") return bank.vcv_pad();
  return std::nullopt;
}

// `pattern` with each of its marks replaced; other '%' signs stay.
std::string filled(std::string_view pattern, const cvvc_marks& marks, const voicebank& bank) {
  std::string text;
  while (!pattern.empty()) {
    const std::size_t open = pattern.find('%');
    const std::size_t close = open == std::string_view::npos ? open : pattern.find('%', open + 1);
    if (close == std::string_view::npos) break;
    const auto value = mark_value(pattern.substr(open + 1, close - open - 1), marks, bank);
    text.append(pattern.substr(0, open));
    if (value) {
      text.append(*value);
      pattern.remove_prefix(close + 1);
    } else {
      text.push_back('%');
      // Only the opening '%' is passed over, since the closing one may open the next mark:
      // "50%%CV%" with the syllable "ka" gives "50%ka".
      pattern.remove_prefix(open + 1);
    }
  }
  return text.append(pattern);
}

}  // namespace

std::string cvvc_form(const voicebank& bank, std::string_view key, std::string_view built_in,
                      const cvvc_marks& marks, std::optional<std::int32_t> notenum) {
  std::string_view pattern = bank.alias_pattern(key).value_or(built_in);
  std::vector<std::string> alternatives;
  while (true) {
    const std::size_t comma = pattern.find(',');
    // Cutting comes before filling, so a comma in a pad or syllable starts no new alternative.
    // Even an empty pattern adds one entry, which keeps front() valid below.
    alternatives.push_back(filled(pattern.substr(0, comma), marks, bank));
    if (comma == std::string_view::npos) break;
    pattern.remove_prefix(comma + 1);
  }
  // A later alternative recorded for this pitch beats an earlier one found only elsewhere.
  for (const std::string& alias : alternatives) {
    if (bank.has_alias_at(alias, notenum)) return alias;
  }
  for (const std::string& alias : alternatives) {
    if (bank.has_alias(alias)) return alias;
  }
  return alternatives.front();
}

bool records_cvvc(const voicebank& bank) {
  return bank.has_consonants() && bank.records_more_vc_than_vcv();
}

std::optional<std::string_view> consonant_of_note(const voicebank& bank, std::string_view typed,
                                                  std::string_view sung) {
  if (bank.has_consonants()) {
    if (const auto named = bank.consonant_of(typed)) return named;
    // With the section present, a syllable it does not list has no consonant, whatever its
    // spelling.
    return bank.consonant_of(sung);
  }
  const std::optional<spelt_syllable> spelt = spell_syllable(sung);
  if (!spelt) return std::nullopt;
  return spelt->initial;
}

}  // namespace kalvetta
