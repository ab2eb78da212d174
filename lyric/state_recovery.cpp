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

// The line of `lines` around byte `at`, without its line end; `next` is set
// to the start of the line after it.
std::string_view line_around(std::string_view lines, std::size_t at, std::size_t& next) {
  const std::size_t lf_before = at == 0 ? std::string_view::npos : lines.rfind('\n', at - 1);
  const std::size_t start = lf_before == std::string_view::npos ? 0 : lf_before + 1;
  const std::size_t lf = lines.find('\n', at);
  std::size_t end = lf == std::string_view::npos ? lines.size() : lf;
  next = lf == std::string_view::npos ? lines.size() : lf + 1;
  if (lf != std::string_view::npos && end > start && lines[end - 1] == '\r') --end;
  return lines.substr(start, end - start);
}

// Takes the lyric parts not yet found from the last lyric lines of `lines`
// that set them; a part that no line sets is as before.
void note_lyrics_in(std::string_view lines, vcv_state& state, found_parts& found) {
  vcv_state latest;
  std::size_t next = 0;
  for (std::size_t at = lines.find("Lyric="); at != std::string_view::npos;
       at = lines.find("Lyric=", next)) {
    const std::string_view line = line_around(lines, at, next);
    // Only a syllable sets `last`; other lyrics matter only for `last2`.
    if (found.last2 && !find_padded_syllable(line.substr(6))) continue;
    if ((find_keys(line) & (length_key | intensity_key)) != 0) continue;
    // Each lyric line sets what a later one leaves alone, so the last wins.
    found_parts one;
    note_lyric(line, latest, one);
    if (one.last2 && !found.last2) state.last2 = latest.last2;
    if (one.last && !found.last) state.last = latest.last;
  }
  found.last2 = found.last = true;
}

// Finishes a look back that reached its limit at the end of `lines` (the
// lines before those looked at): a part whose key occurs nowhere in them is
// as before. False when some part may still be set by them.
bool finish_by_absence(std::string_view lines, vcv_state& state, found_parts& found) {
  const auto absent = [&](bool& part, std::string_view key) {
    if (!part && lines.find(key) == std::string_view::npos) part = true;
  };
  absent(found.notenum, "NoteNum=");
  absent(found.length, "Length=");
  absent(found.intensity, "Intensity=");
  if (!found.notenum || !found.length || !found.intensity) return false;
  if (!found.last2 || !found.last) note_lyrics_in(lines, state, found);
  return true;
}

}  // namespace

recovery recover_state(std::string_view lines, std::size_t limit, vcv_state& state) {
  found_parts found;
  // `end` is one past the line end of the line to look at next.
  for (std::size_t end = lines.size(); end > 0;) {
    if (lines.size() - end > limit) {
      return finish_by_absence(lines.substr(0, end), state, found) ? recovery::reached_start
                                                                   : recovery::gave_up;
    }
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
