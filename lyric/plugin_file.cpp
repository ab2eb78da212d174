#include "lyric/plugin_file.h"

#include <string>

#include "lyric/byte_order_mark.h"
#include "lyric/line_keys.h"
#include "lyric/syllable_table.h"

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

// Hands out the lines of a text the way the converter splits a stream: LF
// ends a line, a CR just before it belongs to the line end, and a last line
// without LF is a line too.
class line_reader {
 public:
  explicit line_reader(std::string_view text) : rest_(text) {}

  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    const std::size_t lf = rest_.find('\n');
    std::string_view line = rest_.substr(0, lf);
    rest_ = lf == std::string_view::npos ? std::string_view{} : rest_.substr(lf + 1);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view rest_;
};

// Writes a line as it is; the copy gives it the slack the writer reads past it.
void copy_line(std::string_view line, std::string& padded, line_writer& out) {
  padded.assign(line);
  padded.append(line_writer::slack, '\0');
  out.line(std::string_view(padded).substr(0, line.size()));
}

// The lyric of a line of [#PREV], if it is a Lyric line as the converter
// reads one.
std::optional<std::string_view> lyric_of(std::string_view line) {
  constexpr std::string_view key = "Lyric=";
  if (find_keys(line) != lyric_key || !line.starts_with(key)) return std::nullopt;
  return line.substr(key.size());
}

// Sets where the first selected note starts, from the last lyric of [#PREV].
void continue_after(vcv_state& state, const std::optional<std::string>& prev_lyric) {
  const auto vowel = prev_lyric ? vowel_left_by(*prev_lyric) : std::nullopt;
  if (vowel) state.last = *vowel;
  state.last2 = vowel ? 0 : 1;
}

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

std::optional<std::string_view> vowel_left_by(std::string_view lyric) {
  const syllable_table& table = fill_table();
  if (const auto found = find_syllable(lyric)) return table.s1[static_cast<std::size_t>(*found)];
  const std::size_t blank = lyric.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view before = lyric.substr(0, blank);
  const std::string_view after = lyric.substr(blank + 1);
  const auto vowel = find_vowel(before);
  if (before != "-" && !vowel) return std::nullopt;
  if (const auto found = find_syllable(after)) return table.s1[static_cast<std::size_t>(*found)];
  if (vowel && after == before) return vowel;
  return std::nullopt;
}

void convert_plugin_file(vcv_state& state, std::string_view text, line_writer& out) {
  state.options = vcv_options::plugin();
  start_file(state);
  discarding_sink nowhere;
  line_writer discarded(nowhere);
  std::string padded;
  plugin_section section = plugin_section::settings;
  std::optional<std::string> prev_lyric;
  line_reader lines(text);
  while (const auto line = lines.next()) {
    if (const auto opened = section_of(*line)) {
      if (section == plugin_section::prev) continue_after(state, prev_lyric);
      section = *opened;
    }
    switch (section) {
      case plugin_section::settings:
        copy_line(*line, padded, out);
        break;
      case plugin_section::prev:
        convert_line(state, *line, discarded);
        if (const auto lyric = lyric_of(*line)) prev_lyric = *lyric;
        break;
      case plugin_section::notes:
        convert_line(state, *line, out);
        break;
      case plugin_section::next:
        break;
    }
  }
}

}  // namespace kalvetta
