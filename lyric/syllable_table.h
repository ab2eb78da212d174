// The Mandarin syllables the converter sings, each with the vowel that the
// next note's VCV lyric starts from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kalvetta {

// Index of the last entry of the table (the table holds nnn + 1 entries).
inline constexpr int nnn = 407;
inline constexpr std::size_t table_size = nnn + 1;

struct syllable_table {
  // s0[i] is a toneless lowercase pinyin syllable; s1[i] is its vowel.
  std::array<std::string_view, table_size> s0{};
  std::array<std::string_view, table_size> s1{};
  // Open-addressed index over s0: a slot holds a syllable packed into one
  // number (see pack_syllable) and its index into s0, or the index -1.
  std::array<std::uint64_t, 1024> keys{};
  std::array<std::int16_t, 1024> slots{};
};

// Returns the one syllable table of the program, complete and read-only.
const syllable_table& fill_table();

// Index of the entry whose syllable equals `text` byte for byte, if any.
std::optional<int> find_syllable(std::string_view text);

}  // namespace kalvetta
