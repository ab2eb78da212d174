#include "lyric/convert/vcv_converter.h"

#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "lyric/convert/lyric_forms.h"
#include "lyric/convert/note_numbers.h"
#include "lyric/convert/written_keys.h"
#include "lyric/reading/lyric_readings.h"
#include "lyric/syllables/lyric_kinds.h"
#include "lyric/syllables/syllable_table.h"
#include "lyric/text/line_keys.h"
#include "lyric/voicebank/cvvc_choice.h"

// The modes' own steps are kept out of line, so that converting without
// them does not pay for their frames on every lyric.
#if defined(__GNUC__)
#define KALVETTA_OUT_OF_LINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define KALVETTA_OUT_OF_LINE __declspec(noinline)
#else
#define KALVETTA_OUT_OF_LINE
#endif

namespace kalvetta {
namespace {

// Every text the writer is given comes from the scanner's block, a held
// line, the syllable table or a padded constant, each with enough readable
// bytes behind it.
static_assert(line_scanner::slack >= line_writer::slack);
static_assert(held_line::slack >= line_writer::slack);
static_assert(vowel_slack >= line_writer::slack);
static_assert(line_writer::slack >= syllable_slack);
static_assert(lyric_readings::slack >= line_writer::slack);

// 100 is the intensity UTAU gives a note that has no Intensity line.
constexpr std::int32_t default_intensity = 100;

void write_held_length(const vcv_state& state, line_writer& out) {
  if (!state.length.empty()) out.line(state.length.view());
}

// The number in the held Length line, right after "Length=" at its start;
// 0 before the first Length line.
std::int32_t held_length_number(const vcv_state& state) {
  return state.length.empty() ? 0 : read_held_number(state.length.view(), 7);
}

// Writes "Lyric=" and `alias` as one line; a voicebank's texts have no
// slack behind them.
void write_alias(line_writer& out, std::string_view alias) {
  out.copied_line(lyric_key_text.view(), alias);
}

// The lyric of a note sung from `sung`: the wanted alias, else the first
// other form of it that the voicebank has; with pitches that matter, it is
// chosen when the note's section ends.
void write_sung(vcv_state& state, const voicebank& bank, std::string_view sung, line_writer& out) {
  std::vector<std::string> forms;
  if (state.last2 == 0) forms.push_back(continued_form(state.last, sung));
  forms.push_back(phrase_start_form(sung));
  forms.emplace_back(sung);
  if (!state.watch_sections) {
    write_alias(out, choose_alias(bank, forms, state.report));
    return;
  }
  // The lines after it are held, and it goes before them.
  state.holding = true;
  state.pending.push_back({state.held.size(), std::move(forms)});
}

// Writes the held lines with the Lyric lines of the aliases they wait for,
// each chosen at the pitch of the section.
void write_pending(vcv_state& state, line_writer& out) {
  const voicebank& bank = *state.options.bank;
  const std::optional<std::int32_t> notenum = section_notenum(state);
  std::vector<std::size_t> cuts;
  for (const pending_alias& p : state.pending) cuts.push_back(p.at);
  state.held.write_into(out, cuts, [&](std::size_t i) {
    write_alias(out, choose_alias_at(bank, state.pending[i].forms, notenum, state.report));
  });
  state.pending.clear();
}

// The alias of the release note after the vowel `state.last`.
std::string release_alias_of(const vcv_state& state, const voicebank& bank) {
  return release_form(state.last, &bank);
}

enum class rest_kind { split, plain, release_missing };

// What becomes of a rest that `state` has come to: split into a release
// note, a plain rest, or a plain rest since the voicebank lacks the release.
rest_kind rest_kind_of(const vcv_state& state) {
  if (state.last2 != 0) return rest_kind::plain;
  if (state.options.keep_short_rests && release_length(held_length_number(state)) < 1) {
    return rest_kind::plain;
  }
  const voicebank* bank = state.options.bank;
  if (bank != nullptr && !bank->has_alias(release_alias_of(state, *bank))) {
    return rest_kind::release_missing;
  }
  return rest_kind::split;
}

// Finds the syllable `text` is, in the voicebank or the built-in table.
std::optional<sung_syllable> find_sung_padded(const vcv_state& state, std::string_view text) {
  if (state.options.bank != nullptr) return find_sung(*state.options.bank, text);
  const auto found = find_padded_syllable(text);
  if (!found) return std::nullopt;
  return sung_syllable{fill_table().s1[static_cast<std::size_t>(*found)], text};
}

// The text that the lyric `typed` is converted as when lyrics are read
// loosely.
KALVETTA_OUT_OF_LINE std::string_view read_loosely(const vcv_state& state, std::string_view typed) {
  return state.options.readings->next(
      typed, [&state](std::string_view text) { return find_sung_padded(state, text).has_value(); });
}

void convert_lyric_as_typed(vcv_state& state, std::string_view line, std::string_view text,
                            line_writer& out, const char* read_end = nullptr);

// Whether a line of a split rest belongs where the rest began, and so to
// its release note: a tempo change, a label and the start of a region take
// effect where their note starts.
bool belongs_to_release(std::string_view line) {
  return line.starts_with("Tempo=") || line.starts_with("Label=") || line.starts_with("$region=");
}

// Writes the rest that remains of a split rest, `remaining` long.
void write_remaining_rest(const vcv_state& state, line_writer& out, std::int32_t remaining) {
  write_added_section_header(state, out);
  out.number_line(length_key_text.view(), remaining);
  out.line(rest_lyric_line.view());
}

// The start of the first line of `lines`, from `at` on, that may end a
// split rest's section or go to its release note (or, in a plugin's file,
// be left out of the rest that remains): one starting with '[', 'T', 'L'
// or '$'; the end of `lines` when there is none.
std::size_t next_telling_line(std::string_view lines, std::size_t at) {
  while (at < lines.size()) {
    const char first = lines[at];
    if (first == '[' || first == 'T' || first == 'L' || first == '$') return at;
    const std::size_t lf = lines.find('\n', at);
    if (lf == std::string_view::npos) break;
    at = lf + 1;
  }
  return lines.size();
}

// Whether the lines after a split rest's Lyric line, as far as `ahead`
// shows them, may hold one that goes to the release note or (for a plugin
// file) is left out; when the section's end is not in sight, they may.
bool rest_moves_lines(std::string_view ahead, bool drops_region_ends) {
  for (std::size_t at = next_telling_line(ahead, 0); at < ahead.size();) {
    const std::string_view line = ahead.substr(at);
    if (line.starts_with("[#")) return false;
    if (belongs_to_release(line) || (drops_region_ends && line.starts_with("$region_end="))) {
      return true;
    }
    const std::size_t lf = ahead.find('\n', at);
    if (lf == std::string_view::npos) break;
    at = next_telling_line(ahead, lf + 1);
  }
  return true;
}

// split_rest, but when what follows the rest's Lyric line `line`, up to
// `read_end`, shows that none of its lines moves, the remaining rest is
// written at once, as nothing needs holding.
void split_rest_before(vcv_state& state, line_writer& out, std::string_view line,
                       const char* read_end) {
  const char* const after = line.data() + line.size();
  const std::string_view ahead =
      read_end == nullptr ? std::string_view()
                          : std::string_view(after, static_cast<std::size_t>(read_end - after));
  if (rest_moves_lines(ahead, state.options.insert_sections)) {
    split_rest(state, out);
    return;
  }
  write_remaining_rest(state, out, write_release_note(state, out));
  state.last2 = 1;
}

// In CVVC form, holds a sung note or a "-" until its section has ended;
// false for any other lyric, after releasing the notes held before it.
bool hold_in_cvvc_form(vcv_state& state, std::string_view text,
                       const std::optional<sung_syllable>& found) {
  const voicebank& bank = *state.options.bank;
  if (!found && (text != repeat_lyric || state.last.empty())) {
    settle_held_notes(state, *state.cvvc.release_into);
    return false;
  }
  // A second sung lyric in one section decides the note of the first.
  if (state.cvvc.note) settle_held_notes(state, *state.cvvc.release_into);
  cvvc_note note;
  if (state.last2 == 0) note.vowel_before = state.last;
  if (found) {
    note.cv = found->sung;
    if (const auto consonant = consonant_of_note(bank, text, found->sung)) {
      note.consonant = std::string(*consonant);
    }
    note.vowel = found->vowel;
    note.vowel_alias = bank.vowel_alias_of(found->vowel).value_or(found->vowel);
    state.last = found->vowel;
  } else {
    note.repeats_vowel = true;
    note.vowel_before = note.vowel = state.last;
  }
  state.last2 = 0;
  hold_cvvc_note(state, std::move(note));
  return true;
}

// convert_lyric in CVVC form.
KALVETTA_OUT_OF_LINE void convert_cvvc_lyric(vcv_state& state, std::string_view line,
                                             std::string_view text, line_writer& out) {
  const voicebank* bank = state.options.bank;
  // Lines of a held section come with the writer of held lines; once the
  // notes held are released, this lyric's lines go out after them.
  line_writer* const release_into = state.cvvc.release_into;
  if (release_into == nullptr) state.cvvc.release_into = &out;
  std::optional<sung_syllable> found = find_sung_padded(state, text);
  // The forms this program writes are read back, so that converting a
  // converted song again changes nothing.
  const std::optional<std::string_view> vc_vowel = found ? std::nullopt : vowel_of_vc(text, *bank);
  if (const auto form = found || vc_vowel ? std::nullopt : sung_form_of(text, *bank)) {
    found = find_sung(*bank, form->syllable);
    state.last2 = form->vowel_before.empty() ? 1 : 0;
    if (!form->vowel_before.empty()) state.last = form->vowel_before;
    text = form->syllable;
  }
  const bool held = !vc_vowel && hold_in_cvvc_form(state, text, found);
  if (vc_vowel) settle_held_notes(state, *state.cvvc.release_into);
  state.cvvc.release_into = release_into;
  if (held) return;
  line_writer& to = release_into != nullptr ? *release_into : out;
  if (vc_vowel) {
    // A VC note already there is kept, and the phrase goes on.
    write_held_length(state, to);
    to.line(line);
    state.last = *vc_vowel;
    state.last2 = 0;
    return;
  }
  convert_lyric_as_typed(state, line, text, to);
}

inline void convert_lyric(vcv_state& state, std::string_view line, line_writer& out,
                          const char* read_end) {
  std::string_view text = lyric_text(line);
  if (state.options.readings != nullptr) text = read_loosely(state, text);
  if (state.options.cvvc && state.options.bank != nullptr) [[unlikely]] {
    convert_cvvc_lyric(state, line, text, out);
    return;
  }
  convert_lyric_as_typed(state, line, text, out, read_end);
}

// convert_lyric once the lyric is read as `text`; `read_end` is where the
// input read so far ends behind the line, if that is known.
void convert_lyric_as_typed(vcv_state& state, std::string_view line, std::string_view text,
                            line_writer& out, const char* read_end) {
  const voicebank* bank = state.options.bank;
  if (const auto found = find_sung_padded(state, text)) {
    write_held_length(state, out);
    if (bank != nullptr) {
      write_sung(state, *bank, found->sung, out);
    } else if (state.last2 != 0) {
      out.line(lyric_key_text.view(), phrase_start_mark.view(), text, {});
    } else {
      out.line(lyric_key_text.view(), state.last, form_blank.view(), text);
    }
    state.last = found->vowel;
    state.last2 = 0;
  } else if (text == repeat_lyric) {
    write_held_length(state, out);
    if (state.last.empty() && state.options.keep_lone_dash) {
      out.line(line);
    } else if (bank != nullptr && !state.last.empty()) {
      write_alias(out, choose_alias(*bank, {repeated_vowel_form(state.last)}, state.report));
    } else {
      out.line(lyric_key_text.view(), state.last, form_blank.view(), state.last);
    }
  } else if (is_rest_lyric(text)) {
    const rest_kind kind = rest_kind_of(state);
    if (kind == rest_kind::split) {
      split_rest_before(state, out, line, read_end);
    } else {
      if (kind == rest_kind::release_missing) {
        state.report.note(release_alias_of(state, *bank), {});
      }
      // A rest ends the phrase whether or not it is split.
      write_held_length(state, out);
      out.line(rest_lyric_line.view());
      state.last2 = 1;
    }
  } else {
    write_held_length(state, out);
    out.line(line);
    state.last2 = 1;
  }
}

// Turns the held lines that are views of the input into copies.
void keep_held_lines(vcv_state& state) {
  state.notenum.keep();
  state.length.keep();
  state.intensity.keep();
}

// Converts a line of a note whose keys are known, holding views of the line
// until keep_held_lines; inline, as it runs for a third of all lines.
inline void convert_note_line(vcv_state& state, std::string_view line, key_set keys,
                              line_writer& out, const char* read_end = nullptr) {
  if ((keys & notenum_key) != 0) state.notenum.borrow(line);
  if (is_length_line(keys)) {
    state.length.borrow(line);
  } else if ((keys & intensity_key) != 0) {
    state.intensity.borrow(line);
  } else if (is_lyric_line(keys)) {
    convert_lyric(state, line, out, read_end);
  } else {
    out.line(line);
  }
}

// Converts a line of a section whose lines are held, into the held lines;
// `out` is where the notes held are released to, should the line do that.
void hold_line(vcv_state& state, std::string_view line, key_set keys, line_writer& out) {
  line_writer& held = state.held.writer();
  state.cvvc.release_into = &out;
  convert_note_line(state, line, keys, held);
  state.cvvc.release_into = nullptr;
}

// Whether the section's lines are held for a split rest alone, with no
// pitch or CVVC note waiting: then only a section header and the lines
// that go to the release note need a look of their own.
bool holds_plain_rest(const vcv_state& state) {
  return state.held_rest && !state.watch_sections && state.pending.empty();
}

// Converts a line while its section's lines are held, or watched for the
// section's start and NoteNum.
void convert_held_line(vcv_state& state, std::string_view line, key_set keys, line_writer& out) {
  const bool header = line.starts_with("[#");
  if (keys != 0 && (keys & lyric_key) == 0 && holds_plain_rest(state) && !header) {
    convert_note_line(state, line, keys, state.held.writer());
    return;
  }
  if (header) {
    end_section(state, out);
    if (state.holding) {
      hold_line(state, line, keys, out);
    } else {
      convert_note_line(state, line, keys, out);
    }
    return;
  }
  if ((keys & notenum_key) != 0) state.notenum_in_section = true;
  if (keys == 0) note_tempo(state, line);
  if (!state.holding) {
    convert_note_line(state, line, keys, out);
    return;
  }
  if (state.held_rest && state.pending.empty()) {
    if (keys == 0 && belongs_to_release(line)) {
      out.line(line);
      return;
    }
    // An editor keeps the keys a plugin leaves out on the rest's own note,
    // the release note, and a new note repeats none of them.
    if (state.options.insert_sections && line.starts_with("$region_end=")) return;
  }
  hold_line(state, line, keys, out);
}

// convert_note_line, unless the section's lines are held.
inline void convert_keyed_line(vcv_state& state, std::string_view line, key_set keys,
                               line_writer& out, const char* read_end = nullptr) {
  if (state.holding || state.watch_sections) [[unlikely]] {
    convert_held_line(state, line, keys, out);
  } else {
    convert_note_line(state, line, keys, out, read_end);
  }
}

// Converts each of `lines`, plain lines that end with CR LF, while the
// section's lines are held or watched; once neither, the lines left are
// copied as they are. A split rest's hold takes the lines that can neither
// end its section nor move in one piece.
void convert_held_plain_lines(vcv_state& state, std::string_view lines, line_writer& out) {
  while (!lines.empty() && (state.holding || state.watch_sections)) {
    if (state.holding && holds_plain_rest(state)) {
      const std::size_t taken = next_telling_line(lines, 0);
      state.held.writer().raw(lines.substr(0, taken));
      lines.remove_prefix(taken);
      if (lines.empty()) break;
    }
    const std::size_t lf = lines.find('\n');
    convert_held_line(state, lines.substr(0, lf - 1), 0, out);
    lines.remove_prefix(lf + 1);
  }
  if (!lines.empty()) out.raw(lines);
}

// The scanner's handler for keyed lines, converting each into `out`.
auto keyed_lines_into(vcv_state& state, line_writer& out) {
  return [&state, &out](const scanned_line& line) {
    convert_keyed_line(state, line.text, line.keys, out, line.read_end);
    return out.good();
  };
}

// The scanner's handler for runs of plain lines, copying them to `out`.
auto plain_lines_into(vcv_state& state, line_writer& out) {
  return [&state, &out](std::string_view lines) {
    if (state.holding || state.watch_sections) [[unlikely]] {
      convert_held_plain_lines(state, lines, out);
    } else {
      out.raw(lines);
    }
    return out.good();
  };
}

}  // namespace

void start_file(vcv_state& state) {
  state.last = {};
  state.last2 = 1;
  state.notenum.clear();
  state.report.clear();
  state.holding = false;
  state.held_rest = false;
  state.held.clear();
  state.pending.clear();
  const voicebank* bank = state.options.bank;
  state.watch_sections = bank != nullptr && (bank->maps_pitches() || state.options.cvvc);
  state.notenum_in_section = false;
  state.tempo = 120;
  state.cvvc = {};
}

void write_added_section_header(const vcv_state& state, line_writer& out) {
  out.line(state.options.insert_sections ? insert_section_header.view()
                                         : new_section_header.view());
}

void end_file(vcv_state& state, line_writer& out) {
  end_section(state, out);
  settle_held_notes(state, out);
}

std::optional<std::int32_t> section_notenum(const vcv_state& state) {
  if (!state.notenum_in_section || state.notenum.empty()) return std::nullopt;
  return read_held_number(state.notenum.view(), 8);
}

void note_tempo(vcv_state& state, std::string_view line) {
  constexpr std::string_view key = "Tempo=";
  if (!line.starts_with(key)) return;
  line.remove_prefix(key.size());
  double tempo = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), tempo);
  if (error == std::errc() && std::isfinite(tempo) && tempo > 0) state.tempo = tempo;
}

void end_section(vcv_state& state, line_writer& out) {
  if (state.options.cvvc && state.options.bank != nullptr &&
      (state.cvvc.note || state.cvvc.carved)) {
    end_cvvc_section(state, out);
    state.notenum_in_section = false;
    return;
  }
  if (state.holding) {
    if (state.pending.empty()) {
      state.held.write_into(out);
    } else {
      write_pending(state, out);
    }
    state.holding = false;
    state.held_rest = false;
  }
  state.notenum_in_section = false;
}

void convert_line(vcv_state& state, std::string_view line, line_writer& out) {
  // A copy gives the line the readable bytes behind it that the writer needs.
  std::string padded(line);
  padded.append(line_writer::slack, '\0');
  convert_keyed_line(state, std::string_view(padded).substr(0, line.size()), find_keys(line), out);
  keep_held_lines(state);
}

void split_rest(vcv_state& state, line_writer& out) {
  write_remaining_rest(state, state.held.writer(), write_release_note(state, out));
  state.holding = true;
  state.held_rest = true;
  state.last2 = 1;
}

bool splits_rest(const vcv_state& state) { return rest_kind_of(state) == rest_kind::split; }

std::int32_t write_release_note(const vcv_state& state, line_writer& out) {
  // The intensity stands right after "Intensity=" at the start of its line.
  const std::int32_t lengthn = held_length_number(state);
  const std::int32_t intensityn =
      state.intensity.empty() ? default_intensity : read_held_number(state.intensity.view(), 10);
  const std::int32_t lengthx = release_length(lengthn);
  const std::int32_t intensityx = scale_intensity(intensityn, state.rate);
  out.number_line(length_key_text.view(), lengthx);
  if (state.options.bank != nullptr) {
    write_alias(out, release_alias_of(state, *state.options.bank));
  } else {
    out.line(lyric_key_text.view(), state.last, release_mark.view(), {});
  }
  if (!state.notenum.empty() || !state.options.skip_missing_notenum) {
    out.line(state.notenum.view());
  }
  out.number_line(intensity_key_text.view(), intensityx);
  return lengthn - lengthx;
}

stream_converter::stream_converter(std::size_t input_block) : scanner_(input_block) {}

convert_result stream_converter::convert(vcv_state& state, byte_source& in, block_sink& out) {
  try {
    return convert_lines(state, in, out);
  } catch (...) {
    recover(state);
    throw;
  }
}

void stream_converter::recover(vcv_state& state) noexcept {
  // The held lines may still be views of the scanner's block, which is about
  // to go; a line that cannot be copied is forgotten.
  for (held_line* line : {&state.notenum, &state.length, &state.intensity}) {
    try {
      line->keep();
    } catch (const std::bad_alloc&) {
      if (line->borrowed()) line->clear();
    }
  }
  state.holding = false;
  state.held_rest = false;
  state.held.clear();
  state.pending.clear();
  state.cvvc = {};
  try {
    scanner_.give_back();
  } catch (const std::bad_alloc&) {
    // The next scan asks for its block again.
  }
}

convert_result stream_converter::convert_lines(vcv_state& state, byte_source& in, block_sink& out) {
  start_file(state);
  line_writer writer(out);
  const bool read = scanner_.scan(in, keyed_lines_into(state, writer),
                                  plain_lines_into(state, writer), [&] { keep_held_lines(state); });
  keep_held_lines(state);
  end_file(state, writer);
  if (!writer.flush()) return convert_result::write_failed;
  if (!read) return convert_result::read_failed;
  return convert_result::ok;
}

}  // namespace kalvetta
