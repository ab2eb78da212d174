// Reading a singer's voicebank from its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lyric/voicebank/voicebank.h"

namespace kalvetta {

// The name of the alias files, looked for in the folder and the folders
// below it; a name compares equal byte for byte, but on Windows in any case.
inline constexpr std::string_view oto_name = "oto.ini";

// The names of the files read from the voicebank folder itself, when they
// are there.
inline constexpr std::string_view presamp_name = "presamp.ini";
inline constexpr std::string_view prefix_map_name = "prefix.map";

// A voicebank read from its folder, or why the folder gives none.
struct loaded_voicebank {
  // Set exactly when `problem` is empty.
  std::optional<voicebank> bank;
  // One line for the user, such as "cannot read /x/bank: Permission denied".
  std::string problem;
  // Lines for the user on what was passed over, whether or not a bank came.
  std::vector<std::string> notices;
};

// Reads the voicebank in the folder `dir`: its presamp.ini and prefix.map,
// and every oto.ini in it and in the folders below it down to 16 levels,
// not following links to folders. It passes over, and counts in one of the
// notices, the folders deeper than that, those it cannot open, and alias
// files that are no regular file; a presamp.ini or prefix.map that is none
// is passed over with a notice of its own. It gives none when `dir` is no
// folder that can be read, when no oto.ini is found, when a file it found
// cannot be read, or when there is no memory for the bank.
loaded_voicebank load_voicebank(const std::filesystem::path& dir);

}  // namespace kalvetta
