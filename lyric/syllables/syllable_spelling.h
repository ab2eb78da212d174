// Mandarin syllables the table lacks but their spelling makes: one of the
// table's initials ("y" and "w" included) and one of its finals.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kalvetta {

struct spelt_syllable {
  std::string_view initial;  // never empty
  std::string_view final;
};

// `text` read as an initial and a final that the table's syllables use
// ("nou" is "n" and "ou", "chua" "ch" and "ua"); nothing when it is not so
// spelt. Table syllables that have an initial are spelt too.
std::optional<spelt_syllable> spell_syllable(std::string_view text);

// The table's syllables with the final of `spelt` after an initial of the
// same kind (z c s; zh ch sh r; j q x y; the others), in table order; when
// there are none, those with that final after any initial.
std::vector<std::string_view> syllables_like(const spelt_syllable& spelt);

}  // namespace kalvetta
