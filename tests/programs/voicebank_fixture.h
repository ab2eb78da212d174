// Voicebank files and songs for the program tests, in the shapes the
// editors write them.
#pragma once

#include <string>
#include <vector>

namespace kalvetta::program_testing {

// An oto.ini line for each alias, each from a file of its own.
inline std::string oto_of(const std::vector<std::string>& aliases) {
  std::string oto;
  for (std::size_t i = 0; i < aliases.size(); ++i) {
    // Appended piece by piece: GCC 12 warns wrongly on chains of operator+.
    oto.append("a").append(std::to_string(i)).append(".wav=").append(aliases[i]);
    oto.append(",10,200,-300,80,30\r\n");
  }
  return oto;
}

// A song of one note a lyric, each 480 long with its own intensity.
inline std::string song_of(const std::vector<std::string>& lyrics) {
  std::string song = "[#SETTING]\nTempo=120\n";
  for (std::size_t i = 0; i < lyrics.size(); ++i) {
    song.append("[#").append(std::to_string(1000 + i)).append("]\nLength=480\nLyric=");
    song.append(lyrics[i]).append("\nNoteNum=60\nIntensity=").append(std::to_string(80 + i));
    song.append("\n");
  }
  return song;
}

}  // namespace kalvetta::program_testing
