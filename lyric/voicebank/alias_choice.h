// Choosing each note's alias among those a singer's voicebank has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lyric/syllables/note_report.h"
#include "lyric/voicebank/voicebank.h"

namespace kalvetta {

// What the notes of one file wanted of a voicebank and did not find:
// `changed` counts notes written with another alias than the one wanted,
// `unmet` notes (and release notes left unsplit) whose alias it lacks.
using alias_report = note_report;

// A sung syllable as a voicebank sings it.
struct sung_syllable {
  std::string_view vowel;  // what the alias of the next note starts from
  std::string_view sung;   // the recording it is sung from
};

// The syllable that `lyric` is for `bank`: one of the built-in table or of
// a [VOWEL] list, with the vowel of its [VOWEL] line, else that of its
// replacement's line, else its built-in one; nothing when it is none.
std::optional<sung_syllable> find_sung(const voicebank& bank, std::string_view lyric);

// The first of `forms` (the wanted alias first) that `bank` has, or the
// wanted one when it has none; `report` notes a note that does not get the
// wanted one.
std::string_view choose_alias(const voicebank& bank, const std::vector<std::string>& forms,
                              alias_report& report);

// choose_alias for a note at `notenum` (none for a note without NoteNum):
// the first of `forms` that `bank` has with the prefix and suffix of that
// pitch, else the first it has at all, else the wanted one.
std::string_view choose_alias_at(const voicebank& bank, const std::vector<std::string>& forms,
                                 std::optional<std::int32_t> notenum, alias_report& report);

}  // namespace kalvetta
