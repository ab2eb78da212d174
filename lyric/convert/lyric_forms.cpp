/*
 * Builds note lyrics by joining a vowel or "-" to what follows it, or by filling an end pattern,
 * and takes such lyrics apart again. Readers of joined forms split at the first blank, then look
 * the halves up through known_vowel, vowel_of_syllable or find_sung. A release note is found by
 * the size of its pattern instead. No state is kept between calls, and a reading that fails is an
 * empty optional. Some results are views into the lyric passed in, so that text must outlive them.
 */
#include "lyric/convert/lyric_forms.h"

#include <cstddef>

#include "lyric/syllables/lyric_kinds.h"
#include "lyric/syllables/syllable_table.h"
#include "lyric/voicebank/alias_choice.h"

namespace kalvetta {
namespace {

std::string joined(std::string_view a, std::string_view b) {
  std::string text(a);
  text.append(form_blank.view()).append(b);
  return text;
}

// `vowel` as the voicebank or the built-in table names a vowel, if either
// does.
std::optional<std::string_view> known_vowel(std::string_view vowel, const voicebank* bank) {
  if (bank != nullptr) {
    if (const auto named = bank->vowel_named(vowel)) return named;
  }
  return find_vowel(vowel);
}

// The vowel that the lyrics the voicebank sings from the recording `sung`
// leave, when `sung` is no syllable itself and they all leave the same one.
std::optional<std::string_view> vowel_of_replaced(std::string_view sung, const voicebank& bank) {
  // Stays unset until a lyric resolves; lyrics that find_sung does not know are skipped. Two
  // different vowels give nothing, as the recording alone cannot tell which lyric was meant.
  std::optional<std::string_view> vowel;
  for (const std::string_view lyric : bank.lyrics_sung_from(sung)) {
    const auto found = find_sung(bank, lyric);
    if (!found) continue;
    if (vowel && *vowel != found->vowel) return std::nullopt;
    vowel = found->vowel;
  }
  return vowel;
}

// The vowel of `syllable`, in the voicebank or the built-in table; with a
// voicebank, also of a recording that [REPLACE] sings lyrics from.
std::optional<std::string_view> vowel_of_syllable(std::string_view syllable,
                                                  const voicebank* bank) {
  if (bank != nullptr) {
    if (const auto sung = find_sung(*bank, syllable)) return sung->vowel;
    return vowel_of_replaced(syllable, *bank);
  }
  const auto found = find_syllable(syllable);
  if (!found) return std::nullopt;
  // The index found for the syllable also picks its vowel in s1, so the two must stay in step.
  return fill_table().s1[static_cast<std::size_t>(*found)];
}

// Both release_form and vowel_released_by take their pattern from here, so that one reads what the
// other writes.
std::string_view end_pattern_of(const voicebank* bank) {
  if (bank != nullptr && bank->end_pattern()) return *bank->end_pattern();
  return built_in_end_pattern;
}

}  // namespace

static_assert(built_in_end_pattern.substr(0, 3) == vowel_mark &&
                  built_in_end_pattern.substr(3) == release_mark.view(),
              "the built-in release note is its vowel and release_mark");
static_assert(phrase_start_mark.view().substr(0, 1) == repeat_lyric &&
              phrase_start_mark.view().substr(1) == form_blank.view());

std::string phrase_start_form(std::string_view sung) { return joined(repeat_lyric, sung); }

std::string continued_form(std::string_view vowel, std::string_view sung) {
  return joined(vowel, sung);
}

std::string repeated_vowel_form(std::string_view vowel) { return joined(vowel, vowel); }

std::string release_form(std::string_view vowel, const voicebank* bank) {
  return release_alias(end_pattern_of(bank), vowel);
}

std::optional<std::string_view> vowel_left_by(std::string_view lyric, const voicebank* bank) {
  // The whole lyric is tried first, so a syllable whose own name holds a blank is not split.
  if (const auto vowel = vowel_of_syllable(lyric, bank)) return vowel;
  const std::size_t blank = lyric.find(form_blank.view());
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view before = lyric.substr(0, blank);
  const std::string_view after = lyric.substr(blank + 1);
  const auto vowel = known_vowel(before, bank);
  if (before != repeat_lyric && !vowel) return std::nullopt;
  if (const auto sung = vowel_of_syllable(after, bank)) return sung;
  // Reached when the second half is no syllable: "ie ie" then gives the vowel itself, while "- -"
  // gives nothing unless "-" names a vowel.
  if (vowel && after == before) return vowel;
  return std::nullopt;
}

std::optional<std::string_view> vowel_released_by(std::string_view lyric, const voicebank* bank) {
  const std::string_view pattern = end_pattern_of(bank);
  // Each "%v%" stands for the same vowel, so its size follows from the
  // lyric's; it starts where the first mark stands.
  std::size_t marks = 0;
  for (std::size_t at = pattern.find(vowel_mark); at != std::string_view::npos;
       at = pattern.find(vowel_mark, at + vowel_mark.size())) {
    ++marks;
  }
  // With "%v% R", 5 bytes and one mark, `fixed` is 2, so "ie R" leaves 4 - 2 = 2 bytes for the
  // vowel. The check below also keeps the modulo from dividing by zero and the subtraction from
  // wrapping.
  const std::size_t fixed = pattern.size() - vowel_mark.size() * marks;
  if (marks == 0 || lyric.size() <= fixed || (lyric.size() - fixed) % marks != 0) {
    return std::nullopt;
  }
  const std::string_view vowel =
      lyric.substr(pattern.find(vowel_mark), (lyric.size() - fixed) / marks);
  // Sizes alone prove nothing: "ie X" also yields "ie" here. Writing the alias anew checks the
  // fixed text and that every mark got the same vowel.
  if (release_alias(pattern, vowel) != lyric) return std::nullopt;
  return known_vowel(vowel, bank);
}

std::optional<read_form> sung_form_of(std::string_view lyric, const voicebank& bank) {
  const std::size_t blank = lyric.find(form_blank.view());
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view before = lyric.substr(0, blank);
  const std::string_view after = lyric.substr(blank + 1);
  if (!find_sung(bank, after)) return std::nullopt;
  if (before == repeat_lyric) return read_form{after, {}};
  const auto vowel = known_vowel(before, &bank);
  if (!vowel) return std::nullopt;
  return read_form{after, *vowel};
}

std::optional<std::string_view> vowel_of_vc(std::string_view lyric, const voicebank& bank) {
  const std::string_view pad = bank.vc_pad();
  // The pad may also occur inside a vowel's or consonant's name, so each place is tried until both
  // sides are known. An empty pad ends the loop at once.
  for (std::size_t at = lyric.find(pad); at != std::string_view::npos && !pad.empty();
       at = lyric.find(pad, at + 1)) {
    if (!bank.is_consonant(lyric.substr(at + pad.size()))) continue;
    if (const auto vowel = known_vowel(lyric.substr(0, at), &bank)) return vowel;
  }
  return std::nullopt;
}

bool is_repeated_vowel(std::string_view lyric, const voicebank* bank) {
  const std::size_t blank = lyric.find(form_blank.view());
  if (blank == std::string_view::npos) return false;
  const std::string_view vowel = lyric.substr(0, blank);
  // Comparing with the rebuilt form rejects a longer lyric such as "a a a", which would rebuild as
  // "a a".
  return repeated_vowel_form(vowel) == lyric && known_vowel(vowel, bank).has_value();
}

}  // namespace kalvetta
