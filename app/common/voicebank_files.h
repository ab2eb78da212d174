// Reading a singer's voicebank from its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lyric/voicebank/voicebank.h"

namespace kalvetta {

// The name of the alias files, looked for in the folder and every folder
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
};

// Reads the voicebank in the folder `dir`: its presamp.ini and prefix.map,
// and every oto.ini at any depth, not following links to folders and
// passing over folders it may not open. It gives none when `dir` is no
// folder that can be read, when no oto.ini is found, or when a file it
// found cannot be read.
loaded_voicebank load_voicebank(const std::filesystem::path& dir);

}  // namespace kalvetta
