#include "lyric/state_recovery.h"

#include "lyric/line_keys.h"
#include "lyric/syllable_table.h"

namespace kalvetta {
namespace {

// The parts of the state found so far, going back from the end.
struct found_parts {
  bool notenum = false;
  bool length = false;
  bool intensity = false;
  bool last = false;
  bool last2 = false;

  bool all() const { return notenum && length && intensity && last && last2; }
};

// Holds a copy of `line` in `held` unless a later line has set it.
void set_once(held_line& held, bool& found, std::string_view line) {
  if (found) return;
  held.assign(line);
  found = true;
}

// Takes from the lyric line `line` the parts that converting it would set,
// unless a later line has set them.
void note_lyric(std::string_view line, vcv_state& state, found_parts& found) {
  const std::string_view text = line.substr(6);
  const auto syllable = find_padded_syllable(text);
  if (syllable) {
    if (!found.last2) state.last2 = 0;
    if (!found.last) state.last = fill_table().s1[static_cast<std::size_t>(*syllable)];
    found.last2 = found.last = true;
  } else if (text != "-") {
    // Rests and unlisted lyrics both open the next phrase.
    if (!found.last2) state.last2 = 1;
    found.last2 = true;
  }
}

// Takes from `line` the parts that converting it would set, unless a later
// line has set them; follows convert_keyed_line.
void note_line(std::string_view line, vcv_state& state, found_parts& found) {
  const key_set keys = find_keys(line);
  if ((keys & notenum_key) != 0) set_once(state.notenum, found.notenum, line);
  if ((keys & length_key) != 0) {
    set_once(state.length, found.length, line);
  } else if ((keys & intensity_key) != 0) {
    set_once(state.intensity, found.intensity, line);
  } else if ((keys & lyric_key) != 0) {
    note_lyric(line, state, found);
  }
}

}  // namespace

recovery recover_state(std::string_view lines, std::size_t limit, vcv_state& state) {
  found_parts found;
  // `end` is one past the line end of the line to look at next.
  for (std::size_t end = lines.size(); end > 0;) {
    if (lines.size() - end > limit) return recovery::gave_up;
    const bool ended = lines[end - 1] == '\n';
    const std::size_t last = end - (ended ? 1 : 0);
    const std::size_t start = last == 0 ? 0 : lines.rfind('\n', last - 1) + 1;
    const bool crlf = ended && last > start && lines[last - 1] == '\r';
    note_line(lines.substr(start, last - start - (crlf ? 1 : 0)), state, found);
    if (found.all()) return recovery::found_all;
    end = start;
  }
  return recovery::reached_start;
}

}  // namespace kalvetta
