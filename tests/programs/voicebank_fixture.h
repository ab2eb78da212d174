// Voicebank files and songs for the program tests, in the shapes the
// editors write them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/programs/program_fixture.h"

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

// A CVVC bank as released ones are laid out: presamp.ini with [CONSONANT],
// [REPLACE] and [ALIAS], CV and VC recordings in a pitch folder, each alias
// with `suffix`, which prefix.map gives C4 and D4 unless it is empty.
inline void make_cvvc_bank(const std::filesystem::path& dir, const std::string& suffix = "_C4") {
  std::filesystem::create_directories(dir / "C4");
  write_file(dir / "presamp.ini",
             "[VERSION]\r\n1.7\r\n[VOWEL]\r\na=a=a,ba,ma=100\r\ni=i=ni=100\r\n"
             "[CONSONANT]\r\nb=ba,bai=0\r\nm=ma=0\r\nn=ni=0\r\n[REPLACE]\r\nbai=ba\r\n"
             "[ALIAS]\r\nVC,%v% %c%\r\nBEGINING_CV=- %CV%\r\n");
  std::string oto;
  const std::pair<const char*, const char*> lines[] = {
      {"ba.wav=- ba", ",10,60,-200,100,20"}, {"ba.wav=ba", ",12,60,-200,110,20"},
      {"ma.wav=ma", ",10,60,-200,70,20"},    {"ni.wav=ni", ",10,60,-200,90,20"},
      {"am.wav=a m", ",5,30,-100,40,10"},    {"an.wav=a n", ",5,30,-100,40,10"},
      {"ib.wav=i b", ",5,30,-100,40,10"},    {"aR.wav=a R", ",5,30,-100,40,10"},
  };
  for (const auto& [alias, fields] : lines)
    oto.append(alias).append(suffix).append(fields).append("\r\n");
  write_file(dir / "C4" / "oto.ini", oto);
  if (!suffix.empty()) {
    write_file(dir / "prefix.map", "C4\t\t" + suffix + "\r\nD4\t\t" + suffix + "\r\n");
  }
}

}  // namespace kalvetta::program_testing
