// Splitting a text held in memory into lines: the lines of a UST, and those
// of the settings-like files that the editors read (presamp.ini, oto.ini,
// prefix.map, kalvetta-plugin.ini).
#pragma once

#include <algorithm>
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
  explicit settings_line_reader(std::string_view text)
      : text_(text), cr_(text.find('\r')), lf_(text.find('\n')) {}

  std::optional<std::string_view> next() {
    if (start_ >= text_.size()) return std::nullopt;
    // Each of the next CR and LF is looked for again only once passed: a
    // search for both bytes at once would go a byte at a time, and a file
    // without CRs would be searched to its end for one on every line.
    if (cr_ < start_) cr_ = text_.find('\r', start_);
    if (lf_ < start_) lf_ = text_.find('\n', start_);
    const std::size_t end = std::min(cr_, lf_);
    const std::string_view line = text_.substr(start_, end - start_);
    start_ =
        end == std::string_view::npos ? text_.size() : end + (end == cr_ && lf_ == cr_ + 1 ? 2 : 1);
    return line;
  }

 private:
  std::string_view text_;
  std::size_t start_ = 0;
  // Where the next CR and LF are at or after start_, or npos.
  std::size_t cr_;
  std::size_t lf_;
};

// Calls `use` with every line of a settings-like file but empty ones, after
// a UTF-8 byte-order mark at its start.
template <class Use>
void for_each_settings_line(std::string_view text, Use&& use) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  settings_line_reader lines(text);
  while (const std::optional<std::string_view> line = lines.next()) {
    if (!line->empty()) use(*line);
  }
}

}  // namespace kalvetta
