// Splitting a text held in memory into UST lines.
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

}  // namespace kalvetta
