/*
 * Looks behind each '=' of a line for the four keys, and gives back a lyric only when the keys
 * found make it a Lyric line.
 */
#include "lyric/text/line_keys.h"

namespace kalvetta {
key_set find_keys(std::string_view line) {
  key_set keys = 0;
  for (std::size_t at = line.find('='); at != std::string_view::npos; at = line.find('=', at + 1)) {
    // For "MyLength=120", at is 8 and before is "MyLength", so length_key is set.
    const std::string_view before = line.substr(0, at);
    if (before.ends_with("NoteNum")) keys |= notenum_key;
    if (before.ends_with("Length")) keys |= length_key;
    if (before.ends_with("Intensity")) keys |= intensity_key;
    if (before.ends_with("Lyric")) keys |= lyric_key;
  }
  return keys;
}

std::optional<std::string_view> lyric_of_line(std::string_view line) {
  if (!is_lyric_line(find_keys(line))) return std::nullopt;
  return lyric_text(line);
}

}  // namespace kalvetta
