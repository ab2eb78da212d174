// The aliases of a CVVC bank's notes: a CV for each sung note, and a VC
// note between a note and a next one that starts with a consonant, as the
// bank's presamp.ini [ALIAS], [CONSONANT] and [VCPAD] sections write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lyric/voicebank/voicebank.h"

namespace kalvetta {

// What an [ALIAS] pattern's marks stand for, for one note.
struct cvvc_marks {
  std::string_view cv;            // %CV%: the syllable the note is sung from
  std::string_view consonant;     // %c%
  std::string_view vowel_before;  // %v%: the vowel the note before ended on
  std::string_view vowel_alias;   // %V%: the [VOWEL] alias of the note's vowel
};

// The built-in patterns of the forms the bank's [ALIAS] section may name.
inline constexpr std::string_view cv_pattern = "%CV%";
inline constexpr std::string_view phrase_cv_pattern = "- %CV%";
inline constexpr std::string_view vc_pattern = "%v%%vcpad%%c%";
inline constexpr std::string_view vv_pattern = "%v% %CV%";

// The alias of the form `key` of [ALIAS] ("CV", "BEGINING_CV", "VC", "VV"),
// `built_in` when the bank names none: of its comma-separated alternatives,
// the first the bank has at `notenum`, else the first it has at all, else
// the first.
std::string cvvc_form(const voicebank& bank, std::string_view key, std::string_view built_in,
                      const cvvc_marks& marks, std::optional<std::int32_t> notenum);

// Whether `bank` is a CVVC bank: its presamp.ini has a [CONSONANT]
// section, and it records more VC aliases than VCV ones.
bool records_cvvc(const voicebank& bank);

// The consonant a note of the lyric `typed`, sung from `sung`, starts
// with: the [CONSONANT] name of the first line that lists `typed`, else
// `sung`; with no [CONSONANT] section, the pinyin initial of `sung` ("y" and
// "w" included); nothing for a syllable without one.
std::optional<std::string_view> consonant_of_note(const voicebank& bank, std::string_view typed,
                                                  std::string_view sung);

}  // namespace kalvetta
