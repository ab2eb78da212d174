// Splitting a text held in memory into lines: the lines of a UST, and those
// of the settings-like files that the editors read (presamp.ini, oto.ini,
// prefix.map, kalvetta-plugin.ini).
#pragma once

#include <optional>
#include <string_view>

namespace kalvetta {

// Hands out the lines of a text the way the converter splits its input: LF
// ends a line, a CR just before it belongs to the line end, and a last line
// without LF is a line too. The views point into the text.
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

// Hands out the lines of a settings-like file as the editors read them: CR
// LF, LF and CR alone each end a line, and a last line without an end is a
// line too. The views point into the text.
class settings_line_reader {
 public:
  explicit settings_line_reader(std::string_view text) : rest_(text) {}

  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    const std::size_t end = rest_.find_first_of("\r\n");
    const std::string_view line = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      rest_ = {};
    } else {
      const bool cr_lf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
      rest_.remove_prefix(end + (cr_lf ? 2 : 1));
    }
    return line;
  }

 private:
  std::string_view rest_;
};

}  // namespace kalvetta
