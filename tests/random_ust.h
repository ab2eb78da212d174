// Random byte strings made of UST fragments, for comparing implementations.
#pragma once

#include <array>
#include <random>
#include <string>
#include <string_view>

namespace kalvetta::testing {

// Fragments that, joined at random, hit keys, split keys, bare CRs and LFs,
// rests, dashes, syllables and bytes of other scripts.
inline std::string random_ust(std::mt19937& random, std::size_t max_fragments) {
  using namespace std::string_view_literals;
  static constexpr std::array fragments{
      "Length="sv,
      "Lyric="sv,
      "NoteNum="sv,
      "Intensity="sv,
      "480"sv,
      "-5"sv,
      " 7"sv,
      "100"sv,
      "R"sv,
      "r"sv,
      "-"sv,
      "ni"sv,
      "hao"sv,
      "a"sv,
      "zhuang"sv,
      "\r\n"sv,
      "\n"sv,
      "\r"sv,
      "="sv,
      "m"sv,
      "h"sv,
      "y"sv,
      "c"sv,
      "Le"sv,
      "ngth="sv,
      "Intensit"sv,
      " "sv,
      "\0"sv,
      "\xe4\xbd\xa0"sv,
      "\x81\x5b"sv,
      "[#0000]"sv,
      "PreUtterance="sv,
      "Velocity=100"sv,
      "\r\n[#0001]\r\nLength=480\r\nLyric=ba\r\nNoteNum=60\r\nIntensity=90\r\n"sv,
      "\n[#0002]\nLength=240\nLyric=R\nNoteNum=62\n"sv,
  };
  std::string text;
  const std::size_t count = random() % (max_fragments + 1);
  for (std::size_t i = 0; i < count; ++i) text += fragments[random() % fragments.size()];
  return text;
}

}  // namespace kalvetta::testing
