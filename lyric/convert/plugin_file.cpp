#include "lyric/convert/plugin_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include "lyric/convert/lyric_forms.h"
#include "lyric/convert/note_numbers.h"
#include "lyric/convert/written_keys.h"
#include "lyric/reading/lyric_readings.h"
#include "lyric/syllables/lyric_kinds.h"
#include "lyric/text/byte_order_mark.h"
#include "lyric/text/line_keys.h"
#include "lyric/text/line_reader.h"

namespace kalvetta {
namespace {

// Takes everything it is handed and keeps none of it.
class discarding_sink final : public block_sink {
 public:
  std::span<char> block() override { return block_; }
  bool hand_over(std::size_t) override { return true; }

 private:
  char block_[4096];
};

// A rest as long as the shortest that gets the longest release note.
constexpr std::string_view longest_release_rest = "Length=240";

// One plugin file on its way through the converter, line by line.
class plugin_conversion {
 public:
  plugin_conversion(vcv_state& state, line_writer& out) : state_(state), out_(out) {}

  void line(std::string_view line) {
    if (const auto opened = section_of(line)) open(*opened);
    switch (section_) {
      case plugin_section::settings:
        // A line of the file has no slack behind it.
        out_.copied_line(line);
        pass_reading(line);
        note_tempo(state_, line);
        break;
      case plugin_section::prev:
        convert_line(state_, line, discarded_);
        if (const auto lyric = lyric_of_line(line)) prev_lyric_ = *lyric;
        break;
      case plugin_section::notes:
        selected_line(line);
        break;
      case plugin_section::next:
        next_line(line);
        break;
    }
  }

  // Writes what the end of the selection adds: the release note of a rest
  // in [#NEXT], inserted after the selection, and [#NEXT] shortened by as
  // much (UTAU applies both; OpenUtau applies the insert and leaves its gap
  // that much shorter).
  void finish() {
    // [#NEXT] is read, not converted: its header ended the selection.
    if (section_ != plugin_section::next) {
      end_section(state_, written_to());
    }
    if (state_.cvvc.carved) carve_before_next();
    if (!releases_into_next()) return;
    // OpenUtau writes the gap after the selection as a made-up rest whose
    // Length is not the gap's; such a gap is taken as one that gets the
    // longest release note, and it is not written back.
    const bool gap_untold = read_held_number(*next_length_, length_key_text.view().size()) <= 0;
    convert_line(state_, gap_untold ? longest_release_rest : *next_length_, discarded_);
    if (!splits_rest(state_)) {
      // The rest as a song's rest, written nowhere: a release note that the
      // voicebank lacks is reported as in a song.
      convert_line(state_, "Lyric=R", discarded_);
      return;
    }
    write_added_section_header(state_, out_);
    const std::int32_t remaining = write_release_note(state_, out_);
    // The tempo changes where the rest starts, which is now the release
    // note's start; [#NEXT] keeps its own line, as a repeated tempo is no change.
    if (next_tempo_) out_.copied_line(*next_tempo_);
    if (gap_untold) return;
    out_.line(next_section_header.view());
    out_.number_line(length_key_text.view(), remaining);
  }

 private:
  // Where the lines of the section being read go: [#PREV]'s nowhere.
  line_writer& written_to() { return section_ == plugin_section::prev ? discarded_ : out_; }

  void open(plugin_section section) {
    // A selected note's header ends the section before it as the converter
    // meets it.
    if (section_ != plugin_section::notes || section != plugin_section::notes) {
      end_section(state_, written_to());
    }
    if (section_ == plugin_section::prev) {
      // No VC note is carved from the note before the selection.
      settle_held_notes(state_, discarded_);
      continue_after_prev();
    }
    section_ = section;
  }

  // In CVVC form, the last selected note gets the VC note that a sung
  // [#NEXT] carves from it; [#NEXT] itself stays as the editor has it.
  void carve_before_next() {
    if (!next_lyric_ || !find_sung(*state_.options.bank, *next_lyric_)) {
      settle_held_notes(state_, out_);
      return;
    }
    for (const std::string& line : next_lines_) convert_line(state_, line, discarded_);
    end_cvvc_section(state_, out_, true);
    settle_held_notes(state_, out_);
  }

  // Sets where the first selected note starts, from the last lyric of [#PREV].
  // What [#PREV] wanted of the voicebank is not the selection's to report.
  void continue_after_prev() {
    state_.report.clear();
    if (state_.options.readings != nullptr) state_.options.readings->forget_report();
    const std::string_view lyric = prev_lyric_ ? std::string_view(*prev_lyric_) : "";
    const voicebank* bank = state_.options.bank;
    auto vowel = prev_lyric_ ? vowel_left_by(lyric, bank) : std::nullopt;
    // A lyric read loosely (a Hanzi, "Ni3") was sung as the syllable read.
    if (!vowel && prev_lyric_ && state_.options.readings != nullptr && state_.last2 == 0) {
      vowel = state_.last;
    }
    if (const auto left = vowel ? vowel : vowel_released_by(lyric, bank)) state_.last = *left;
    state_.last2 = vowel ? 0 : 1;
    // A "-" that continued a phrase before a rest would have had the rest
    // released along with it (see finish), so a rest right after a repeated
    // vowel is taken to follow a "-" that followed a rest.
    rest_first_ends_phrase_ = is_repeated_vowel(lyric, bank);
  }

  void selected_line(std::string_view line) {
    if (const auto lyric = lyric_of_line(line)) {
      if (rest_first_ends_phrase_ && is_rest_lyric(*lyric)) state_.last2 = 1;
      rest_first_ends_phrase_ = false;
    }
    convert_line(state_, line, out_);
  }

  void next_line(std::string_view line) {
    if (!section_of(line)) next_lines_.emplace_back(line);
    if (is_length_line(find_keys(line))) next_length_ = line;
    if (line.starts_with("Tempo=")) next_tempo_ = line;
    if (const auto lyric = lyric_of_line(line)) next_lyric_ = *lyric;
  }

  // The readings were prepared for every Lyric line of the file, so one
  // that is copied rather than converted still takes its own.
  void pass_reading(std::string_view line) {
    if (state_.options.readings == nullptr) return;
    if (const auto lyric = lyric_of_line(line)) {
      state_.options.readings->next(*lyric, [](std::string_view) { return true; });
    }
  }

  // A Length that does not fit 32 bits would be written back changed, so
  // such a rest is left as it is.
  bool releases_into_next() const {
    return next_lyric_ && is_rest_lyric(*next_lyric_) && next_length_ &&
           held_number_fits(*next_length_, length_key_text.view().size()) &&
           !rest_first_ends_phrase_;
  }

  vcv_state& state_;
  line_writer& out_;
  discarding_sink nowhere_;
  line_writer discarded_{nowhere_};
  plugin_section section_ = plugin_section::settings;
  std::optional<std::string> prev_lyric_;
  // Whether the first selected lyric, if it is a rest, is kept from being split.
  bool rest_first_ends_phrase_ = false;
  std::optional<std::string> next_length_;
  std::optional<std::string> next_tempo_;
  std::vector<std::string> next_lines_;
  std::optional<std::string> next_lyric_;
};

}  // namespace

std::optional<plugin_section> section_of(std::string_view line) {
  line = skip_byte_order_mark(line);
  if (!line.starts_with("[#")) return std::nullopt;
  if (line == "[#VERSION]" || line == "[#SETTING]") return plugin_section::settings;
  if (line == "[#PREV]") return plugin_section::prev;
  if (line == "[#NEXT]") return plugin_section::next;
  return plugin_section::notes;
}

std::size_t count_selected_notes(std::string_view text) {
  std::size_t notes = 0;
  line_reader lines(text);
  while (const auto line = lines.next()) {
    if (section_of(*line) == plugin_section::notes) ++notes;
  }
  return notes;
}

std::optional<std::string_view> voice_dir_of(std::string_view text) {
  constexpr std::string_view key = "VoiceDir=";
  bool in_setting = false;
  line_reader lines(text);
  while (const auto line = lines.next()) {
    if (section_of(*line)) {
      in_setting = skip_byte_order_mark(*line) == "[#SETTING]";
    } else if (in_setting && line->starts_with(key)) {
      return line->substr(key.size());
    }
  }
  return std::nullopt;
}

void convert_plugin_file(vcv_state& state, std::string_view text, line_writer& out) {
  const voicebank* bank = state.options.bank;
  lyric_readings* readings = state.options.readings;
  const bool cvvc = state.options.cvvc;
  state.options = vcv_options::plugin();
  state.options.bank = bank;
  state.options.readings = readings;
  state.options.cvvc = cvvc;
  start_file(state);
  plugin_conversion conversion(state, out);
  line_reader lines(text);
  while (const auto line = lines.next()) conversion.line(*line);
  conversion.finish();
}

}  // namespace kalvetta
