// The lyrics the converter writes for a note, and their reading back: each
// form is written and read here, so that the plugin's [#PREV] (and anything
// else that reads a converted song) reads what the converter writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lyric/text/line_writer.h"
#include "lyric/voicebank/voicebank.h"

namespace kalvetta {

// The pieces of the forms, with the slack that line_writer reads past them,
// for the converter's path without a voicebank: "- " before a syllable that
// starts a phrase, the blank between a vowel and what follows it, and " R"
// after the vowel of a release note.
inline constexpr padded_text phrase_start_mark("- ");
inline constexpr padded_text form_blank(" ");
inline constexpr padded_text release_mark(" R");

// The built-in release note's alias, "%v%" standing for the vowel; a
// voicebank's [ENDTYPE] may name another.
inline constexpr std::string_view built_in_end_pattern = "%v% R";

// "- ni": `sung` starting a phrase.
std::string phrase_start_form(std::string_view sung);
// "i hao": `sung` after a note that ended on `vowel`.
std::string continued_form(std::string_view vowel, std::string_view sung);
// "a a": a "-" after a note that ended on `vowel`.
std::string repeated_vowel_form(std::string_view vowel);
// The release note after `vowel`, as the voicebank's [ENDTYPE] or the
// built-in pattern writes it.
std::string release_form(std::string_view vowel, const voicebank* bank);

// The vowel that the lyric of a note leaves for the next one, as the
// table's s1 entry or the voicebank's `bank` names it (none for the
// built-in table alone): that of a syllable ("ni"), of a form above that
// sings one ("- ni", "a ni"), or the vowel that a repeated vowel ("ie ie")
// repeats. Nothing when the next note starts a phrase.
std::optional<std::string_view> vowel_left_by(std::string_view lyric,
                                              const voicebank* bank = nullptr);

// The vowel of a release note written as above: it ends the phrase, and a
// "-" after it repeats that vowel.
std::optional<std::string_view> vowel_released_by(std::string_view lyric,
                                                  const voicebank* bank = nullptr);

// A note's lyric read back as the syllable it sings.
struct read_form {
  std::string_view syllable;
  // The vowel it follows, as the bank names it; empty when it starts a phrase.
  std::string_view vowel_before;
};

// The syllable that a form above sings ("- ni", "a ni"), if `lyric` is one.
std::optional<read_form> sung_form_of(std::string_view lyric, const voicebank& bank);

// The vowel of a CVVC bank's VC note ("a t": a vowel, the bank's [VCPAD]
// and a [CONSONANT] name), if `lyric` is one.
std::optional<std::string_view> vowel_of_vc(std::string_view lyric, const voicebank& bank);

// Whether `lyric` is a repeated vowel: what a "-" becomes after a sung
// syllable and after a rest alike, which the lyric cannot tell apart.
bool is_repeated_vowel(std::string_view lyric, const voicebank* bank = nullptr);

}  // namespace kalvetta
