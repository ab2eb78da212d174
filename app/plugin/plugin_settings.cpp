/*
 * Turns settings text into a plugin_settings, line by line, starting from the defaults so that an
 * absent key leaves its field as it began. find_plugin_settings picks a path, read_plugin_settings
 * loads it, and parse_plugin_settings works on the text alone, without the disk. A bad ratio or an
 * unsuitable file raises no error here; it is noted in the result for the caller to report.
 */
#include "app/plugin/plugin_settings.h"

#include <string>

#include "app/common/console.h"
#include "app/common/not_regular_file.h"
#include "app/common/platform.h"
#include "app/common/whole_file.h"
#include "lyric/text/ascii_case.h"
#include "lyric/text/blanks.h"
#include "lyric/text/byte_order_mark.h"
#include "lyric/text/line_reader.h"

namespace kalvetta {
namespace {

// The digits at the front of `text`, taken off it; how many there were.
std::size_t take_digits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && text[count] >= '0' && text[count] <= '9') ++count;
  text.remove_prefix(count);
  return count;
}

// True when all of `text` is one decimal number: a sign, digits with at
// most one ".", and an exponent, each optional but the digits.
bool is_whole_number(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  std::size_t digits = take_digits(text);
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    digits += take_digits(text);
  }
  // The digits on both sides of the point are counted together, so "5." and ".5" pass but "."
  // alone does not.
  if (digits == 0) return false;
  if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (take_digits(text) == 0) return false;
  }
  // Anything left over refuses the value: "0,8" loses its 0 and stops at ",8", while "-1.5e3" is
  // used up to the end.
  return text.empty();
}

// The whole value must be the number: "0,8" would otherwise be read as 0.
std::optional<double> whole_number(std::string_view value) {
  if (!is_whole_number(value)) return std::nullopt;
  return parse_ratio(value);
}

}  // namespace

plugin_settings parse_plugin_settings(std::string_view text) {
  plugin_settings settings;
  // A byte order mark left in place would stick to the first key and keep it from matching.
  settings_line_reader lines(skip_byte_order_mark(text));
  while (const std::optional<std::string_view> read = lines.next()) {
    const std::string_view line = trim_blanks(*read);
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[' ||
        equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = trim_blanks(line.substr(0, equals));
    const std::string_view value = trim_blanks(line.substr(equals + 1));
    // The key and value are views into `text`; the assignment copies the value, so the settings
    // may outlive the text.
    if (equals_ignoring_case(key, "voicebank")) settings.voicebank = value;
    if (equals_ignoring_case(key, "form")) {
      if (equals_ignoring_case(value, "cvvc")) settings.cvvc = true;
      if (equals_ignoring_case(value, "vcv")) settings.cvvc = false;
    }
    // A later line with another value turns strict reading off again.
    if (equals_ignoring_case(key, "lyrics"))
      settings.strict_lyrics = equals_ignoring_case(value, "strict");
    if (!equals_ignoring_case(key, "ratio")) continue;
    // Each branch clears what the other sets, so a ratio and a bad ratio line never stand
    // together. After "ratio=0.8" and then "ratio=abc" there is no ratio, and the second line is
    // kept for the message.
    if (const auto ratio = whole_number(value)) {
      settings.ratio = ratio;
      settings.ratio_text = value;
      settings.bad_ratio_line.clear();
      settings.bad_ratio_has_comma = false;
    } else {
      settings.ratio.reset();
      settings.ratio_text.clear();
      settings.bad_ratio_line = line;
      settings.bad_ratio_has_comma = has_decimal_comma(value);
    }
  }
  return settings;
}

plugin_settings read_plugin_settings(const std::filesystem::path& path) {
  std::string text;
  if (const std::error_code error = read_whole_file(path, text)) {
    plugin_settings none;
    // Other failures, such as a missing file, give plain defaults without a notice.
    if (error == not_regular_file_error()) {
      none.unread_notice = name_of(path) + " is not a regular file, so it is not read";
    }
    return none;
  }
  return parse_plugin_settings(text);
}

std::filesystem::path find_plugin_settings(const std::vector<std::filesystem::path>& folders) {
  for (const std::filesystem::path& folder : folders) {
    std::error_code ec;
    const std::filesystem::path path = folder / plugin_settings_name;
    // With `ec` given, a folder that cannot be looked into counts as holding no file, and the
    // search goes on.
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return folders.empty() ? std::filesystem::path(plugin_settings_name)
                         : folders.front() / plugin_settings_name;
}

}  // namespace kalvetta
