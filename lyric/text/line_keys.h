// The keys that decide what becomes of a UST line.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace kalvetta {

// A set of the keys "NoteNum=", "Length=", "Intensity=" and "Lyric=".
using key_set = std::uint8_t;
inline constexpr key_set notenum_key = 1;
inline constexpr key_set length_key = 2;
inline constexpr key_set intensity_key = 4;
inline constexpr key_set lyric_key = 8;

// The keys that occur anywhere in `line`, matched byte for byte.
key_set find_keys(std::string_view line);

// Whether the converter takes a line with `keys` for a Lyric line: one with
// "Lyric=" and neither "Length=" nor "Intensity=", which win over it.
constexpr bool is_lyric_line(key_set keys) {
  return (keys & lyric_key) != 0 && (keys & (length_key | intensity_key)) == 0;
}

// Whether the converter holds a line with `keys` as a note's Length line.
constexpr bool is_length_line(key_set keys) { return (keys & length_key) != 0; }

// The lyric of a Lyric line: the converter takes it to start right after a
// leading "Lyric=", wherever in the line the key was found.
constexpr std::string_view lyric_text(std::string_view line) { return line.substr(6); }

// The lyric of `line` if the converter takes it for a Lyric line.
std::optional<std::string_view> lyric_of_line(std::string_view line);

// The key whose '=' is the byte at `equals`, if any. The nine bytes before
// it must be readable, and no key may match across the start of the line: a
// LF just before the line guarantees that.
inline key_set keys_ending_at(const char* equals) {
  // No two keys end in the same letter, so one byte picks the only candidate.
  switch (equals[-1]) {
    case 'm':
      return std::memcmp(equals - 7, "NoteNum", 7) == 0 ? notenum_key : 0;
    case 'h':
      return std::memcmp(equals - 6, "Length", 6) == 0 ? length_key : 0;
    case 'y':
      return std::memcmp(equals - 9, "Intensity", 9) == 0 ? intensity_key : 0;
    case 'c':
      return std::memcmp(equals - 5, "Lyric", 5) == 0 ? lyric_key : 0;
    default:
      return 0;
  }
}

}  // namespace kalvetta
