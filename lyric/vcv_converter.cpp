/*
 * Turns UST lines into VCV lines in one pass, with vcv_state carrying what later lines need.
 * convert_stream resets the state and gives each line to convert_line, which holds back Length and
 * Intensity lines, sends Lyric lines to convert_lyric and writes the others unchanged.
 * convert_lyric puts the held length before the new lyric, or has split_rest replace a rest after
 * a sung syllable by two notes.
 */
#include "lyric/vcv_converter.h"

#include <cstring>

#include "lyric/line_reader.h"
#include "lyric/note_numbers.h"
#include "lyric/syllable_table.h"

namespace kalvetta {
namespace {

// 100 is the intensity UTAU gives a note that has no Intensity line.
constexpr std::int32_t default_intensity = 100;

struct line_keys {
  bool notenum = false;
  bool length = false;
  bool intensity = false;
  bool lyric = false;
};

// The size test comes first, since the subtraction would wrap when fewer bytes than the key
// precede `end`.
bool ends_with_at(std::string_view line, std::size_t end, std::string_view key) {
  return end >= key.size() && line.substr(end - key.size(), key.size()) == key;
}

// Every occurrence of a key ends at an '=', so looking behind each '=' finds
// them all in one pass.
line_keys find_keys(std::string_view line) {
  line_keys keys;
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* p = begin;
       (p = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)))) !=
       nullptr;
       ++p) {
    const auto at = static_cast<std::size_t>(p - begin);
    keys.notenum = keys.notenum || ends_with_at(line, at, "NoteNum");
    keys.length = keys.length || ends_with_at(line, at, "Length");
    keys.intensity = keys.intensity || ends_with_at(line, at, "Intensity");
    keys.lyric = keys.lyric || ends_with_at(line, at, "Lyric");
  }
  return keys;
}

// The line stays held, so a Lyric line without a Length line of its own repeats the most recent
// one.
void write_held_length(const vcv_state& state, line_writer& out) {
  if (state.length) out.line(*state.length);
}

void convert_lyric(vcv_state& state, std::string_view line, line_writer& out) {
  // The lyric is taken to start right after a leading "Lyric=".
  const std::string_view text = line.substr(6);
  if (const auto found = find_syllable(text)) {
    write_held_length(state, out);
    if (state.last2 != 0) {
      out.line("Lyric=- ", text);
    } else {
      // With last "a", a syllable "ba" becomes "Lyric=a ba"; last is replaced only after this use.
      out.line("Lyric=", state.last, " ", text);
    }
    state.last = fill_table().s1[static_cast<std::size_t>(*found)];
    state.last2 = 0;
  } else if (text == "-") {
    write_held_length(state, out);
    out.line("Lyric=", state.last, " ", state.last);
  } else if (text == "R" || text == "r") {
    if (state.last2 != 0) {
      write_held_length(state, out);
      out.line("Lyric=R");
    } else {
      split_rest(state, out);
    }
  } else {
    write_held_length(state, out);
    out.line(line);
    // The next syllable found in the table then opens with "- " instead of the old vowel.
    state.last2 = 1;
  }
}

}  // namespace

void start_file(vcv_state& state) {
  state.last = {};
  state.last2 = 1;
  state.notenum.clear();
}

void convert_line(vcv_state& state, std::string_view line, line_writer& out) {
  const line_keys keys = find_keys(line);
  // Outside the chain below, so a NoteNum line is held and still written.
  if (keys.notenum) state.notenum = line;
  if (keys.length) {
    state.length = line;
  } else if (keys.intensity) {
    state.intensity = line;
  } else if (keys.lyric) {
    convert_lyric(state, line, out);
  } else {
    out.line(line);
  }
}

void split_rest(vcv_state& state, line_writer& out) {
  // The numbers stand right after "Length=" and "Intensity=" at the start
  // of their lines.
  const std::int32_t lengthn = state.length ? read_held_number(*state.length, 7) : 0;
  const std::int32_t intensityn =
      state.intensity ? read_held_number(*state.intensity, 10) : default_intensity;
  const std::int32_t lengthx = release_length(lengthn);
  const std::int32_t intensityx = scale_intensity(intensityn, state.rate);
  out.number_line("Length=", lengthx);
  // The empty fourth part is there because line() has no form for three.
  out.line("Lyric=", state.last, " R", {});
  out.line(state.notenum);
  out.number_line("Intensity=", intensityx);
  out.line("[#0000]");
  // The two lengths add up to the held one: if 60 of 480 go to the release, the rest keeps 420.
  out.number_line("Length=", lengthn - lengthx);
  out.line("Lyric=R");
  state.last2 = 1;
}

convert_result convert_stream(vcv_state& state, std::istream& in, std::ostream& out) {
  start_file(state);
  line_reader reader(in);
  line_writer writer(out);
  std::string_view line;
  while (!out.fail() && reader.next(line)) {
    convert_line(state, line, writer);
  }
  // Flushed even when reading failed, so the lines converted so far still go out; a write failure
  // is reported ahead of a read failure.
  if (!writer.flush()) return convert_result::write_failed;
  if (reader.failed()) return convert_result::read_failed;
  return convert_result::ok;
}

}  // namespace kalvetta
