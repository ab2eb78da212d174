// Rewrites the lines of a UST file from plain pinyin lyrics into VCV lyrics,
// splitting a release note off each rest that follows a sung syllable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lyric/convert/cvvc_notes.h"
#include "lyric/text/block_sink.h"
#include "lyric/text/byte_source.h"
#include "lyric/text/held_line.h"
#include "lyric/text/held_output.h"
#include "lyric/text/line_scanner.h"
#include "lyric/text/line_writer.h"
#include "lyric/voicebank/alias_choice.h"
#include "lyric/voicebank/voicebank.h"

namespace kalvetta {

class lyric_readings;

// How split rests are written, and how lyrics are read. The defaults give
// kalvetta's own files; an editor's plugin file needs each difference.
struct vcv_options {
  // The section that a split adds is "[#INSERT]", which an editor applies
  // as a new note, rather than "[#0000]".
  bool insert_sections = false;
  // A rest whose release note would be shorter than one tick stays a plain
  // rest, rather than being split into notes of length 0.
  bool keep_short_rests = false;
  // A split with no NoteNum line held leaves that line out rather than
  // writing an empty one.
  bool skip_missing_notenum = false;
  // A "-" with no vowel before it to repeat is written as "-" rather than as
  // a lyric of one blank, which an editor that trims its lines reads as none.
  bool keep_lone_dash = false;
  // The singer's voicebank, whose vowels, replacements, release alias and
  // aliases the lyrics follow; none for the built-in table alone. It must
  // outlive the conversion.
  const voicebank* bank = nullptr;
  // The readings of the file's lyrics, taken one a Lyric line in place of
  // its lyric as typed (see lyric_readings.h); none to take every lyric as
  // typed. They must outlive the conversion.
  lyric_readings* readings = nullptr;

  // CVVC rather than VCV lyrics, for the voicebank (see cvvc_notes.h).
  bool cvvc = false;

  // The options of a plugin file: every difference at once.
  static constexpr vcv_options plugin() { return {true, true, true, true}; }
};

// A sung note's alias that waits for its section's NoteNum: where in the
// held lines its Lyric line goes, and its forms, the wanted one first.
struct pending_alias {
  std::size_t at = 0;
  std::vector<std::string> forms;
};

// What the converter remembers between lines. One state serves a whole run:
// start_file resets the per-file parts, and the held Length and Intensity
// lines carry over from one file to the next.
struct vcv_state {
  // Vowel of the most recent lyric found in the syllable table.
  std::string_view last;
  // 1 when the next sung syllable opens a phrase, 0 right after one.
  int last2 = 1;
  // The most recent line of this file holding "NoteNum=", as read.
  held_line notenum;
  // The most recent line of the run holding "Length=", as read; empty
  // before the first, since such a line is never empty.
  held_line length;
  // The most recent line of the run holding "Intensity=", as read; empty
  // before the first.
  held_line intensity;
  // Ratio of a release note's intensity to the note before it.
  double rate = 1.0;
  // How rests are split and lyrics read; set once per run, but for the
  // readings, which are each file's own.
  vcv_options options;
  // What this file's notes wanted of the voicebank and did not find.
  alias_report report;
  // Whether the lines of the section being converted go to `held` until it
  // ends, rather than straight out: after a split rest, whose lines that
  // belong where the rest began (Tempo=, Label=, $region=) go to its
  // release note, the others to the remaining rest (`held_rest`); and after
  // a sung note whose alias waits for the section's NoteNum (`pending`).
  bool holding = false;
  bool held_rest = false;
  held_output held;
  std::vector<pending_alias> pending;
  // Whether every line is looked at for where its section starts and for
  // its NoteNum, as the voicebank's aliases depend on the pitch; set by
  // start_file.
  bool watch_sections = false;
  // Whether the section being converted has had a NoteNum line.
  bool notenum_in_section = false;
  // The tempo in force, from the last Tempo= line read; for the length of
  // a CVVC bank's VC notes.
  double tempo = 120;
  // The notes held for CVVC lyrics.
  cvvc_hold cvvc;
};

// Prepares `state` for the first line of a new file.
void start_file(vcv_state& state);

// Processes one input line (without its line end) and writes what it turns
// into to `out`: nothing, the line itself, or replacement lines.
void convert_line(vcv_state& state, std::string_view line, line_writer& out);

// Writes what was held for the section being converted, now that it has
// ended: at a section header (which convert_line sees itself), at the end
// of a file, or where a caller's section ends by other means.
void end_section(vcv_state& state, line_writer& out);

// Writes the header of a section the converter adds: "[#INSERT]" with the
// plugin's options, else "[#0000]".
void write_added_section_header(const vcv_state& state, line_writer& out);

// Writes what the converter still holds at the end of a file's lines: the
// last section, and a note kept for a VC note that no next note carves.
void end_file(vcv_state& state, line_writer& out);

// The NoteNum of the section being converted, if it has had a NoteNum line.
std::optional<std::int32_t> section_notenum(const vcv_state& state);

// Takes the tempo of a "Tempo=" line, such as one of [#SETTING] that a
// caller copies without converting it; other lines change nothing.
void note_tempo(vcv_state& state, std::string_view line);

// Writes the release note in place of a rest that follows a sung syllable,
// and holds the remaining rest until its section ends.
void split_rest(vcv_state& state, line_writer& out);

// Whether a rest here, as long as the held Length line says, is split.
bool splits_rest(const vcv_state& state);

// Writes the Length, Lyric, NoteNum and Intensity lines of the release note
// cut from a rest of the held Length; returns the length that remains.
std::int32_t write_release_note(const vcv_state& state, line_writer& out);

enum class convert_result { ok, read_failed, write_failed };

// Converts whole files from their input to their output, keeping its
// buffers from one file to the next: one object serves a whole run.
class stream_converter {
 public:
  // `input_block` is the size of the blocks the input is read in.
  explicit stream_converter(std::size_t input_block = std::size_t{1} << 20);

  // Converts one whole file from `in` into the blocks of `out`, starting
  // with start_file. When an exception (such as std::bad_alloc, or one from
  // `out`) ends the file, the exception is passed on and the converter and
  // `state` are ready for the next file: a block grown for a long line is
  // given back.
  convert_result convert(vcv_state& state, byte_source& in, block_sink& out);

 private:
  convert_result convert_lines(vcv_state& state, byte_source& in, block_sink& out);
  void recover(vcv_state& state) noexcept;

  line_scanner scanner_;
};

}  // namespace kalvetta
