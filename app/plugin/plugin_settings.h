// The settings file that lets kalvetta-plugin run without asking: a line
// "ratio=NUMBER" in kalvetta-plugin.ini, in the folder the program was
// started from or beside the program file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvetta {

// The name of the settings file.
inline constexpr std::string_view plugin_settings_name = "kalvetta-plugin.ini";

struct plugin_settings {
  // The ratio to use, when the file gives one.
  std::optional<double> ratio;
  // The number as the file writes it, for telling the user.
  std::string ratio_text;
  // A "ratio=" line whose value is not a number, as written; empty if none.
  std::string bad_ratio_line;
  // Whether that value writes its number with a decimal comma (0,8).
  bool bad_ratio_has_comma = false;
  // The value of the last "voicebank=" line: "off", or the folder to use
  // instead of the one the editor names.
  std::optional<std::string> voicebank;
  // Whether a "lyrics=strict" line turns off reading lyrics loosely.
  bool strict_lyrics = false;
  // Whether a "form=cvvc" (true) or "form=vcv" (false) line chooses the
  // form of the lyrics; nothing to let the voicebank decide.
  std::optional<bool> cvvc;
  // A line for the user when the file is there but is no regular file, and
  // so is taken as absent; empty otherwise.
  std::string unread_notice;
};

// The settings in the text of a settings file: lines of key=value (the key
// in any case, blanks around key and value allowed), ';' or '#' comments and
// [section] lines ignored, each line ended by CR LF, LF or CR. The last line
// of each key counts.
plugin_settings parse_plugin_settings(std::string_view text);

// The settings in the file `path`; none when it cannot be read. A FIFO or a
// device is never waited on.
plugin_settings read_plugin_settings(const std::filesystem::path& path);

// The settings file in the first of `folders` that holds one, else the one
// that the first folder would hold.
std::filesystem::path find_plugin_settings(const std::vector<std::filesystem::path>& folders);

}  // namespace kalvetta
