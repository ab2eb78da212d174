// Writes a UST song of about the given size, CR LF, in one of three shapes:
// "realistic" notes with the usual keys, pitch bends and envelopes, "dense"
// short notes with few keys besides those the converter reads, or "hanzi",
// realistic notes whose lyrics are common Hanzi in UTF-8, one a note, for
// --loose-lyrics. All have about one rest in six and some "-" notes; the
// first two some unlisted lyrics.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "lyric/syllables/syllable_table.h"

namespace {

void write_header(std::string& out) {
  out +=
      "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\n"
      "ProjectName=bench\r\nVoiceDir=%VOICE%mandarin_vcv\r\nOutFile=\r\nCacheDir=bench.cache\r\n"
      "Tool1=wavtool.exe\r\nTool2=resampler.exe\r\nMode2=True\r\n";
}

bool hanzi_lyrics = false;

// Common characters of lyrics, polyphones among them.
constexpr std::string_view common_hanzi =
    "我你他的了是在有不人这中大来上个们到说和地也子时道出而要于就下得可过天去"
    "能对小多然心看起还发成事只作当想好没爱走风花月夜梦长行重乐着觉都为让情"
    "春雨雪山水海云星光日年生死远近快慢轻一二三四五六七八九十";

std::string lyric_for(std::mt19937& random) {
  const int kind = static_cast<int>(random() % 60);
  if (kind < 10) return "R";
  if (kind < 13) return "-";
  if (hanzi_lyrics) {
    constexpr std::size_t hanzi_size = 3;
    const std::size_t count = common_hanzi.size() / hanzi_size;
    return std::string(common_hanzi.substr(random() % count * hanzi_size, hanzi_size));
  }
  if (kind < 15) return kind == 13 ? "ni3" : "\xe5\x95\x8a";
  const auto& table = kalvetta::fill_table();
  return std::string(table.s0[random() % table.s0.size()]);
}

// A note as UTAU and OpenUtau save them in Mode2, with pitch bends and an
// envelope; rests carry fewer keys.
void write_note(std::string& out, std::mt19937& random, long index) {
  char section[32];
  std::snprintf(section, sizeof section, "[#%04ld]\r\n", index % 10000);
  const std::string lyric = lyric_for(random);
  out += section;
  out += "Length=" + std::to_string(60 * (1 + random() % 16)) + "\r\n";
  out += "Lyric=" + lyric + "\r\n";
  out += "NoteNum=" + std::to_string(55 + random() % 24) + "\r\n";
  out += "PreUtterance=\r\n";
  if (lyric == "R") return;
  out += "VoiceOverlap=\r\n";
  out += "Intensity=" + std::to_string(70 + random() % 41) + "\r\n";
  out += "Modulation=0\r\n";
  out += "PBS=-" + std::to_string(20 + random() % 40) + ";0\r\n";
  out += "PBW=" + std::to_string(50 + random() % 60) + "\r\n";
  out += "PBY=0\r\nPBM=,\r\n";
  if (random() % 4 == 0) out += "VBR=65,180,35,20,20,0,0,0\r\n";
  if (random() % 3 == 0) out += "Flags=g-2B40\r\n";
  out += "Envelope=5,35,0,100,100,100,100,%,83.3\r\n";
}

// A note as a plain editor saves it: about 90 bytes, most of them keyed lines.
void write_dense_note(std::string& out, std::mt19937& random, long index) {
  char section[32];
  std::snprintf(section, sizeof section, "[#%04ld]\r\n", index % 10000);
  out += section;
  out += "Length=" + std::to_string(60 * (1 + random() % 16)) + "\r\n";
  out += "Lyric=" + lyric_for(random) + "\r\n";
  out += "NoteNum=" + std::to_string(55 + random() % 24) + "\r\n";
  out += "PreUtterance=\r\n";
  out += "Intensity=" + std::to_string(70 + random() % 41) + "\r\n";
  out += "Modulation=0\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string shape = argc == 5 ? argv[4] : "realistic";
  if ((argc != 4 && argc != 5) || (shape != "realistic" && shape != "dense" && shape != "hanzi")) {
    std::cerr << "usage: generate_ust BYTES SEED OUTPUT [realistic|dense|hanzi]\n";
    return 2;
  }
  hanzi_lyrics = shape == "hanzi";
  const auto note = shape == "dense" ? write_dense_note : write_note;
  const long long target = std::atoll(argv[1]);
  std::mt19937 random(static_cast<unsigned>(std::atol(argv[2])));
  std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
  std::string out;
  write_header(out);
  long long written = 0;
  for (long index = 0; written + static_cast<long long>(out.size()) < target; ++index) {
    note(out, random, index);
    if (out.size() > (1u << 20)) {
      file.write(out.data(), static_cast<std::streamsize>(out.size()));
      written += static_cast<long long>(out.size());
      out.clear();
    }
  }
  out += "[#TRACKEND]\r\n";
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return file ? 0 : 1;
}
