// What the converter holds of notes in CVVC form: a sung note stays held
// until the next note's section has ended, so that a VC note can be carved
// from its end when that next note starts with a consonant.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kalvetta {

// A sung note whose section has ended, held with its lines as they will be
// written but for its Length, which a VC note may still shorten.
struct carved_note {
  std::string before_length;  // its lines before the Length line
  std::string length_line;    // empty when it had none
  std::int32_t length = 0;
  std::string after_length;  // its lines after the Length line
  std::string notenum_line;  // empty when it had none
  std::optional<std::int32_t> notenum;
  std::string vowel;   // what it ended on
  double tempo = 120;  // in force at its end
};

// The sung note of the section being converted, whose CV waits for the
// section's NoteNum.
struct cvvc_note {
  std::size_t at = 0;  // where in the held lines its Length and Lyric go
  std::string length_line;
  std::string cv;  // the syllable it is sung from
  std::optional<std::string> consonant;
  std::string vowel_before;  // empty when it starts a phrase
  std::string vowel;         // what it ends on
  std::string vowel_alias;
  bool repeats_vowel = false;  // a "-"
};

class line_writer;

struct cvvc_hold {
  std::optional<carved_note> carved;
  // Where the notes held are written when a lyric of a held section
  // releases them: the writer of the lines around it, for the time of one
  // line.
  line_writer* release_into = nullptr;
  std::optional<cvvc_note> note;
};

}  // namespace kalvetta

namespace kalvetta {

struct vcv_state;
class line_writer;

// Holds the sung note `note` of the section being converted, from its
// Length line on, until the section ends.
void hold_cvvc_note(vcv_state& state, cvvc_note note);

// Ends the section being converted in CVVC form: chooses its note's CV at
// its pitch, carves a VC note from the note before when this one starts
// with a consonant, writes that note, and holds this one in its place; a
// section without a sung note releases the note before as it is. With
// `drop_section`, the section's own lines and note are dropped (a plugin's
// [#NEXT], which the editor keeps as it is).
void end_cvvc_section(vcv_state& state, line_writer& out, bool drop_section = false);

// Writes the held note as it is, and what the section being converted has
// held so far, now that no VC note will be carved from it.
void settle_held_notes(vcv_state& state, line_writer& out);

}  // namespace kalvetta
