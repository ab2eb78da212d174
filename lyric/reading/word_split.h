// Reading a run of characters, given as their numbers in the pinyin
// dictionary plus one (0 for a character it lacks): the steps of
// read_hanzi_run (pinyin_dictionary.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kalvetta {

// Replaces each traditional character by the simplified one OpenCC's tw2s
// makes of it: when `traditional`, every character and, before them, every
// phrase it converts, the longest first from the left; else only the
// characters that simplified text never writes.
void simplify(std::span<std::uint16_t> codes, bool traditional);

// The reading of each character in the split of `codes` into dictionary
// words whose costs add up least; nothing for a character without a
// reading, which no word holds.
std::vector<std::optional<std::string_view>> split_into_words(std::span<const std::uint16_t> codes);

}  // namespace kalvetta
