// The simple ways of splitting and converting that the fast paths are
// compared with, and random input for the comparison.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lyric/convert/vcv_converter.h"
#include "lyric/text/byte_source.h"

namespace kalvetta::testing {

// Hands out the bytes of a text, at most `step` at a time, as a pipe may.
class string_source final : public byte_source {
 public:
  explicit string_source(std::string_view bytes,
                         std::size_t step = std::numeric_limits<std::size_t>::max())
      : rest_(bytes), step_(step) {}

  std::optional<std::size_t> read(char* to, std::size_t size) override {
    const std::size_t got = std::min({size, step_, rest_.size()});
    if (got > 0) std::memcpy(to, rest_.data(), got);
    rest_.remove_prefix(got);
    return got;
  }

 private:
  std::string_view rest_;
  std::size_t step_;
};

// What the converter writes for the whole file `input`, read `step` bytes
// at a time, as one file of a run that `state` carries; `result` tells how
// it ended.
inline std::string convert_whole(stream_converter& converter, vcv_state& state,
                                 std::string_view input, convert_result& result,
                                 std::size_t step = std::numeric_limits<std::size_t>::max()) {
  std::ostringstream out;
  char block[4096];
  ostream_sink sink(out, block);
  string_source in(input, step);
  result = converter.convert(state, in, sink);
  return out.str();
}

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

// A song of `notes` notes whose Length, NoteNum and Intensity lines come
// with some notes only, and whose lyrics mix syllables, rests, "-" and other
// lyrics, so that what the converter holds at a line was often set far
// before it.
inline std::string random_song(std::mt19937& random, std::size_t notes) {
  using namespace std::string_view_literals;
  static constexpr std::array lyrics{"ni"sv, "hao"sv,      "xie"sv, "R"sv,     "r"sv,
                                     "-"sv,  "\x82\xa0"sv, "la1"sv, "zhuang"sv};
  std::string text;
  const auto line = [&](std::string_view content) {
    text += content;
    text += random() % 2 == 0 ? "\n" : "\r\n";
  };
  for (std::size_t i = 0; i < notes; ++i) {
    line("[#" + std::to_string(i) + "]");
    if (random() % 5 == 0) line("Length=" + std::to_string(random() % 600));
    line("Lyric=" + std::string(lyrics[random() % lyrics.size()]));
    if (random() % 7 == 0) line("NoteNum=" + std::to_string(60 + random() % 12));
    if (random() % 11 == 0) line("Intensity=" + std::to_string(random() % 150));
    if (random() % 3 == 0) line("PBS=-40");
  }
  return text;
}

// The lines of `text`, split at each LF with a CR before it dropped.
inline std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1) {
    std::size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The lyrics of the Lyric lines of a converted `output`, in order.
inline std::vector<std::string> lyrics_in(std::string_view output) {
  std::vector<std::string> lyrics;
  for (std::string_view line : split_lines(output)) {
    if (line.starts_with("Lyric=")) lyrics.emplace_back(line.substr(6));
  }
  return lyrics;
}

// What convert_line writes for the lines of `input`, one by one, as one
// file of a run that `state` carries.
inline std::string convert_line_by_line(vcv_state& state, std::string_view input) {
  std::ostringstream out;
  line_writer writer(out);
  start_file(state);
  for (std::string_view line : split_lines(input)) convert_line(state, line, writer);
  end_file(state, writer);
  writer.flush();
  return out.str();
}

}  // namespace kalvetta::testing
