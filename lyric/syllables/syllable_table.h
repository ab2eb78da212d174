// The Mandarin syllables the converter sings, each with the vowel that the
// next note's VCV lyric starts from.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace kalvetta {

// Index of the last entry of the table (the table holds nnn + 1 entries).
inline constexpr int nnn = 407;
inline constexpr std::size_t table_size = nnn + 1;

// The number of readable bytes that follow every s1 entry.
inline constexpr std::size_t vowel_slack = 32;

struct syllable_table {
  // s0[i] is a toneless lowercase pinyin syllable; s1[i] is its vowel.
  std::array<std::string_view, table_size> s0{};
  std::array<std::string_view, table_size> s1{};
  // Open-addressed index over s0: a slot holds a syllable packed into one
  // number (see pack_syllable) and its index into s0, or the index -1.
  std::array<std::uint64_t, 1024> keys{};
  std::array<std::int16_t, 1024> slots{};
};

namespace detail {
// Complete before the program starts: it is built by the compiler.
extern const syllable_table the_table;
}  // namespace detail

// Returns the one syllable table of the program, complete and read-only.
inline const syllable_table& fill_table() { return detail::the_table; }

namespace detail {

constexpr std::size_t slot_mask = std::tuple_size_v<decltype(syllable_table::slots)> - 1;
constexpr std::size_t longest_syllable = 6;

// The bytes of a text of 1 to 6 bytes in the low bytes of a number, first
// byte lowest, and its length in the highest byte; two such texts are equal
// exactly when their numbers are.
constexpr std::uint64_t pack_syllable(std::string_view text) {
  std::uint64_t packed = std::uint64_t{text.size()} << 56;
  for (std::size_t i = 0; i < text.size(); ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return packed;
}

// pack_syllable without a loop: two overlapping loads whose common bytes
// agree, so OR-ing them puts every byte in its place.
inline std::uint64_t pack_syllable_fast(const char* p, std::size_t size) {
  if constexpr (std::endian::native != std::endian::little) {
    return pack_syllable(std::string_view(p, size));
  }
  std::uint64_t packed = std::uint64_t{size} << 56;
  if (size >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + size - 4, 4);
    return packed | low | std::uint64_t{high} << (8 * (size - 4));
  }
  const auto byte = [p](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  };
  return packed | byte(0) | byte(size / 2) | byte(size - 1);
}

// pack_syllable for a text of 1 to 6 bytes with at least 8 readable bytes
// from its start: one load, masked to the text, and no branch on its length.
inline std::uint64_t pack_padded_syllable(const char* p, std::size_t size) {
  if constexpr (std::endian::native != std::endian::little) {
    return pack_syllable(std::string_view(p, size));
  }
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, p, 8);
  return (bytes & ((std::uint64_t{1} << (8 * size)) - 1)) | std::uint64_t{size} << 56;
}

// The first slot to try: the top bits of a multiplicative hash.
constexpr std::size_t slot_of(std::uint64_t packed) {
  return static_cast<std::size_t>((packed * 0x9e3779b97f4a7c15u) >> 54) & slot_mask;
}

}  // namespace detail

// The table's own s1 entry equal to `text` byte for byte, if any; it has
// the slack of every s1 entry behind it.
std::optional<std::string_view> find_vowel(std::string_view text);

namespace detail {

// Index of the entry whose packed syllable is `packed`, if any.
inline std::optional<int> find_packed(std::uint64_t packed) {
  const syllable_table& t = fill_table();
  for (std::size_t slot = slot_of(packed);; slot = (slot + 1) & slot_mask) {
    const int i = t.slots[slot];
    if (i < 0) return std::nullopt;
    if (t.keys[slot] == packed) return i;
  }
}

}  // namespace detail

// Index of the entry whose syllable equals `text` byte for byte, if any.
inline std::optional<int> find_syllable(std::string_view text) {
  using namespace detail;
  if (text.empty() || text.size() > longest_syllable) return std::nullopt;
  return find_packed(pack_syllable_fast(text.data(), text.size()));
}

// find_syllable for a text followed by at least `syllable_slack` readable
// bytes.
inline constexpr std::size_t syllable_slack = 8;
inline std::optional<int> find_padded_syllable(std::string_view text) {
  using namespace detail;
  if (text.empty() || text.size() > longest_syllable) return std::nullopt;
  return find_packed(pack_padded_syllable(text.data(), text.size()));
}

}  // namespace kalvetta
