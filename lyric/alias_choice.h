// Choosing each note's alias among those a singer's voicebank has.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lyric/voicebank.h"

namespace kalvetta {

// What the notes of one file wanted of a voicebank and did not find.
struct alias_report {
  static constexpr std::size_t most_listed = 10;

  // Notes written with another alias than the one wanted.
  std::size_t replaced = 0;
  // Notes, and release notes left unsplit, whose alias the voicebank lacks.
  std::size_t missing = 0;
  // The first `most_listed` distinct aliases wanted, in the order met, each
  // with the alias written instead, or an empty one when none was found.
  std::vector<std::pair<std::string, std::string>> aliases;

  bool empty() const { return replaced == 0 && missing == 0; }
  void clear() { *this = {}; }
  // Counts a note that wanted `wanted` and got `written`, empty for none.
  void note(std::string_view wanted, std::string_view written);
};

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

}  // namespace kalvetta
