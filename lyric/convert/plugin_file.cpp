#include "lyric/convert/plugin_file.h"

#include <cstdint>
#include <string>

#include "lyric/text/byte_order_mark.h"
#include "lyric/text/line_keys.h"
#include "lyric/text/line_reader.h"
#include "lyric/reading/lyric_readings.h"
#include "lyric/syllables/syllable_table.h"
#include "lyric/voicebank/voicebank.h"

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

// The lyric of a line of [#PREV] or [#NEXT], if it is a Lyric line as the
// converter reads one.
std::optional<std::string_view> lyric_of(std::string_view line) {
  constexpr std::string_view key = "Lyric=";
  if (find_keys(line) != lyric_key || !line.starts_with(key)) return std::nullopt;
  return line.substr(key.size());
}

// The lyric of a selected line, if the converter takes the line for a lyric.
std::optional<std::string_view> converted_lyric(std::string_view line) {
  if (!is_lyric_line(find_keys(line))) return std::nullopt;
  return line.substr(6);
}

bool is_rest(std::string_view lyric) { return lyric == "R" || lyric == "r"; }

// `vowel` as the voicebank or the built-in table names a vowel, if either
// does.
std::optional<std::string_view> known_vowel(std::string_view vowel, const voicebank* bank) {
  if (bank != nullptr) {
    if (const auto named = bank->vowel_named(vowel)) return named;
  }
  return find_vowel(vowel);
}

// The vowel that the lyrics the voicebank sings from the recording `sung`
// leave, when `sung` is no syllable itself and they all leave the same one.
std::optional<std::string_view> vowel_of_replaced(std::string_view sung, const voicebank& bank) {
  std::optional<std::string_view> vowel;
  for (const std::string_view lyric : bank.lyrics_sung_from(sung)) {
    const auto found = find_sung(bank, lyric);
    if (!found) continue;
    if (vowel && *vowel != found->vowel) return std::nullopt;
    vowel = found->vowel;
  }
  return vowel;
}

// The vowel of `syllable`, in the voicebank or the built-in table; with a
// voicebank, also of a recording that [REPLACE] sings lyrics from.
std::optional<std::string_view> vowel_of_syllable(std::string_view syllable,
                                                  const voicebank* bank) {
  if (bank != nullptr) {
    if (const auto sung = find_sung(*bank, syllable)) return sung->vowel;
    return vowel_of_replaced(syllable, *bank);
  }
  const auto found = find_syllable(syllable);
  if (!found) return std::nullopt;
  return fill_table().s1[static_cast<std::size_t>(*found)];
}

// Whether `lyric` is a vowel written twice, as a "-" is converted: after a
// sung syllable or after a rest, which the lyric cannot tell apart.
bool is_repeated_vowel(std::string_view lyric, const voicebank* bank) {
  const std::size_t blank = lyric.find(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view vowel = lyric.substr(0, blank);
  return vowel == lyric.substr(blank + 1) && known_vowel(vowel, bank).has_value();
}

// The vowel of a release note as this program writes one ("o R", or as the
// voicebank's end pattern says, "%v%" standing for the vowel wherever it
// stands): it ends the phrase, and a "-" after it repeats that vowel.
std::optional<std::string_view> vowel_released_by(std::string_view lyric, const voicebank* bank) {
  std::string_view pattern = "%v% R";
  if (bank != nullptr && bank->end_pattern()) pattern = *bank->end_pattern();
  // Each "%v%" stands for the same vowel, so its size follows from the
  // lyric's; it starts where the first mark stands.
  std::size_t marks = 0;
  for (std::size_t at = pattern.find("%v%"); at != std::string_view::npos;
       at = pattern.find("%v%", at + 3)) {
    ++marks;
  }
  const std::size_t fixed = pattern.size() - 3 * marks;
  if (marks == 0 || lyric.size() <= fixed || (lyric.size() - fixed) % marks != 0) {
    return std::nullopt;
  }
  const std::string_view vowel = lyric.substr(pattern.find("%v%"), (lyric.size() - fixed) / marks);
  if (release_alias(pattern, vowel) != lyric) return std::nullopt;
  return known_vowel(vowel, bank);
}

constexpr padded_text insert_header("[#INSERT]");
constexpr padded_text next_header("[#NEXT]");
constexpr padded_text length_key_text("Length=");

// One plugin file on its way through the converter, line by line.
class plugin_conversion {
 public:
  plugin_conversion(vcv_state& state, line_writer& out) : state_(state), out_(out) {}

  void line(std::string_view line) {
    if (const auto opened = section_of(line)) open(*opened, line);
    switch (section_) {
      case plugin_section::settings:
        // A line of the file has no slack behind it.
        out_.copied_line(line);
        break;
      case plugin_section::prev:
        convert_line(state_, line, discarded_);
        if (const auto lyric = lyric_of(line)) prev_lyric_ = *lyric;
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
  // in [#NEXT], where the editor applies [#NEXT].
  void finish() {
    if (!releases_into_next()) return;
    convert_line(state_, *next_length_, discarded_);
    if (!splits_rest(state_)) {
      // The rest as a song's rest, written nowhere: a release note that the
      // voicebank lacks is reported as in a song.
      convert_line(state_, "Lyric=R", discarded_);
      return;
    }
    out_.line(insert_header.view());
    const std::int32_t remaining = write_release_note(state_, out_);
    out_.line(next_header.view());
    out_.number_line(length_key_text.view(), remaining);
  }

 private:
  void open(plugin_section section, std::string_view header) {
    if (section_ == plugin_section::prev) continue_after_prev();
    section_ = section;
    header = skip_byte_order_mark(header);
    if (header == "[#VERSION]") has_version_ = true;
    if (section == plugin_section::notes && !first_note_header_) first_note_header_ = header;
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
    if (const auto lyric = converted_lyric(line)) {
      if (rest_first_ends_phrase_ && is_rest(*lyric)) state_.last2 = 1;
      rest_first_ends_phrase_ = false;
    }
    convert_line(state_, line, out_);
  }

  void next_line(std::string_view line) {
    if (find_keys(line) == length_key && line.starts_with("Length=")) next_length_ = line;
    if (const auto lyric = lyric_of(line)) next_lyric_ = *lyric;
  }

  // OpenUtau applies no [#NEXT]; its files have no [#VERSION] and number
  // the selected notes from [#0000].
  bool applies_next() const { return has_version_ || first_note_header_ != "[#0000]"; }

  bool releases_into_next() const {
    return applies_next() && next_lyric_ && is_rest(*next_lyric_) && next_length_ &&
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
  bool has_version_ = false;
  std::optional<std::string> first_note_header_;
  std::optional<std::string> next_length_;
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

std::optional<std::string_view> vowel_left_by(std::string_view lyric, const voicebank* bank) {
  if (const auto vowel = vowel_of_syllable(lyric, bank)) return vowel;
  const std::size_t blank = lyric.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view before = lyric.substr(0, blank);
  const std::string_view after = lyric.substr(blank + 1);
  const auto vowel = known_vowel(before, bank);
  if (before != "-" && !vowel) return std::nullopt;
  if (const auto sung = vowel_of_syllable(after, bank)) return sung;
  if (vowel && after == before) return vowel;
  return std::nullopt;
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
  state.options = vcv_options::plugin();
  state.options.bank = bank;
  state.options.readings = readings;
  start_file(state);
  plugin_conversion conversion(state, out);
  line_reader lines(text);
  while (const auto line = lines.next()) conversion.line(*line);
  conversion.finish();
}

}  // namespace kalvetta
