#include "lyric/convert/cvvc_notes.h"

#include <cmath>
#include <vector>

#include "lyric/convert/lyric_forms.h"
#include "lyric/convert/note_numbers.h"
#include "lyric/convert/vcv_converter.h"
#include "lyric/convert/written_keys.h"
#include "lyric/voicebank/cvvc_choice.h"

namespace kalvetta {
namespace {

void write_carved(line_writer& out, const carved_note& note, std::int32_t length) {
  out.copied_raw(note.before_length);
  if (!note.length_line.empty()) {
    if (length == note.length) {
      out.copied_line(note.length_line);
    } else {
      out.number_line(length_key_text.view(), length);
    }
  }
  out.copied_raw(note.after_length);
}

// The CV forms of `note` at `notenum`, the wanted one first.
std::vector<std::string> cv_forms(const voicebank& bank, const cvvc_note& note,
                                  std::optional<std::int32_t> notenum) {
  const std::string_view consonant = note.consonant ? std::string_view(*note.consonant) : "";
  const cvvc_marks marks{note.cv, consonant, note.vowel_before, note.vowel_alias};
  if (note.repeats_vowel) return {repeated_vowel_form(note.vowel_before)};
  std::vector<std::string> forms;
  if (note.vowel_before.empty()) {
    forms.push_back(cvvc_form(bank, "BEGINING_CV", phrase_cv_pattern, marks, notenum));
  } else if (!note.consonant) {
    forms.push_back(cvvc_form(bank, "VV", vv_pattern, marks, notenum));
  }
  std::string cv = cvvc_form(bank, "CV", cv_pattern, marks, notenum);
  if (forms.empty() || forms.front() != cv) forms.push_back(std::move(cv));
  return forms;
}

// The length of the VC note carved from `before` ahead of a note sung as
// `cv` at `notenum`: the preutterance of that CV (or of the VC alias
// itself, as the bank says) in ticks at the tempo at `before`'s end; at
// most half of `before`, at least a tick; nothing when `before` is too short.
std::optional<std::int32_t> vc_length(const voicebank& bank, const carved_note& before,
                                      std::string_view vc, std::string_view consonant,
                                      std::string_view cv, std::optional<std::int32_t> notenum) {
  const std::int32_t most = before.length / 2;
  if (most < 1) return std::nullopt;
  const std::optional<double> ms = bank.times_vc_by_its_own_alias(consonant)
                                       ? bank.preutterance_at(vc, before.notenum)
                                       : bank.preutterance_at(cv, notenum);
  // A CV the bank lacks tells no length.
  if (!ms) return std::nullopt;
  const double ticks = std::round(*ms * before.tempo * 480 / 60000);
  if (!(ticks >= 1)) return 1;
  return ticks >= most ? most : static_cast<std::int32_t>(ticks);
}

// Writes the held note, with the VC note carved from it ahead of `note`
// sung as `cv` at `notenum`, when the bank has that VC.
void write_carved_before(vcv_state& state, const cvvc_note& note, std::string_view cv,
                         std::optional<std::int32_t> notenum, line_writer& out) {
  carved_note& before = *state.cvvc.carved;
  const voicebank& bank = *state.options.bank;
  if (!note.consonant || note.repeats_vowel) {
    write_carved(out, before, before.length);
    return;
  }
  const cvvc_marks marks{cv, *note.consonant, before.vowel, {}};
  const std::string vc = cvvc_form(bank, "VC", vc_pattern, marks, before.notenum);
  if (!bank.has_alias_at(vc, before.notenum) && !bank.has_alias(vc)) {
    state.report.note(vc, {});
    write_carved(out, before, before.length);
    return;
  }
  // A Length that does not fit 32 bits would be written back changed.
  const std::optional<std::int32_t> length =
      before.length_line.empty() || !held_number_fits(before.length_line, 7)
          ? std::nullopt
          : vc_length(bank, before, vc, *note.consonant, cv, notenum);
  if (!length) {
    write_carved(out, before, before.length);
    return;
  }
  write_carved(out, before, before.length - *length);
  write_added_section_header(state, out);
  out.number_line(length_key_text.view(), *length);
  out.copied_line(lyric_key_text.view(), vc);
  if (!before.notenum_line.empty()) out.copied_line(before.notenum_line);
}

}  // namespace

void hold_cvvc_note(vcv_state& state, cvvc_note note) {
  state.holding = true;
  note.at = state.held.size();
  if (!state.length.empty()) note.length_line = std::string(state.length.view());
  state.cvvc.note = std::move(note);
}

void end_cvvc_section(vcv_state& state, line_writer& out, bool drop_section) {
  cvvc_hold& hold = state.cvvc;
  if (!hold.note) {
    if (drop_section) state.held.clear();
    settle_held_notes(state, out);
    return;
  }
  const cvvc_note note = std::move(*hold.note);
  hold.note.reset();
  const std::optional<std::int32_t> notenum = section_notenum(state);
  const std::string cv(choose_alias_at(
      *state.options.bank, cv_forms(*state.options.bank, note, notenum), notenum, state.report));
  if (hold.carved) write_carved_before(state, note, cv, notenum, out);
  hold.carved.reset();
  if (drop_section) {
    state.held.clear();
    state.holding = false;
    return;
  }
  carved_note next;
  std::string lines = state.held.take();
  next.before_length = lines.substr(0, note.at);
  next.length_line = note.length_line;
  next.length = note.length_line.empty() ? 0 : read_held_number(note.length_line, 7);
  next.after_length = std::string(lyric_key_text.view()).append(cv).append("\r\n");
  next.after_length.append(lines.substr(note.at));
  if (notenum) next.notenum_line = std::string(state.notenum.view());
  next.notenum = notenum;
  next.vowel = note.vowel;
  next.tempo = state.tempo;
  hold.carved = std::move(next);
  // What follows is held until it shows whether it carves a VC note.
  state.holding = true;
}

void settle_held_notes(vcv_state& state, line_writer& out) {
  // A note of this section whose lyric is followed by another in the same
  // section is decided now, at the NoteNum read so far.
  if (state.cvvc.note) end_cvvc_section(state, out);
  if (state.cvvc.carved) write_carved(out, *state.cvvc.carved, state.cvvc.carved->length);
  state.cvvc.carved.reset();
  if (state.holding && state.pending.empty() && !state.cvvc.note) {
    state.held.write_into(out);
    state.holding = false;
  }
}

}  // namespace kalvetta
