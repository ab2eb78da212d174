/*
 * Works out in which charset a text's lyrics are written, and whether its Hanzi count as
 * traditional, from the lyric bytes and what the text declares. lyric_encoding collects the
 * lyrics, trims them and hands them to guess, which tries the strongest evidence first and returns
 * at the first that decides; counting readable lyrics comes last. The script is settled
 * afterwards, since it depends on the encoding chosen. Lyrics are passed around as views into the
 * caller's text, but the result holds none of them.
 */
#include "lyric/reading/lyric_encoding.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "lyric/reading/loose_lyric.h"
#include "lyric/syllables/syllable_table.h"
#include "lyric/text/ascii_case.h"
#include "lyric/text/byte_order_mark.h"
#include "lyric/text/line_keys.h"
#include "lyric/text/line_reader.h"
#include "lyric/text/utf8.h"

namespace kalvetta {
namespace {

// Takes a decoded code point, not bytes. The last range is half-width katakana without the
// punctuation before it or the sound marks after it.
bool is_utf8_kana(char32_t c) {
  return (c >= 0x3041 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff) ||
         (c >= 0xff66 && c <= 0xff9d);
}

bool holds_utf8_kana(std::string_view lyric) {
  while (!lyric.empty()) {
    const utf8_char c = first_utf8_char(lyric);
    // A declared text gets here without a validity check, so bytes may fail to decode. Stopping
    // also keeps the loop from removing zero bytes forever.
    if (c.size == 0) return false;
    if (is_utf8_kana(c.code)) return true;
    lyric.remove_prefix(c.size);
  }
  return false;
}

// The double-byte characters of `lyric` read as Shift-JIS, and how many of
// them are hiragana or katakana.
struct double_bytes {
  std::size_t all = 0;
  std::size_t kana = 0;
};

// Adds to `counted`, so one tally can run over the lyrics of a whole file.
void count_shift_jis(std::string_view lyric, double_bytes& counted) {
  for (std::size_t i = 0; i < lyric.size(); ++i) {
    const unsigned lead = byte_at(lyric, i);
    if (lead < 0x80 || i + 1 == lyric.size()) continue;
    // Stepping over the trail byte keeps it from being taken for the next lead. The bytes 82 A0
    // thus give one character, which is kana.
    const unsigned trail = byte_at(lyric, ++i);
    ++counted.all;
    if ((lead == 0x82 && trail >= 0x9f && trail <= 0xf1) ||
        (lead == 0x83 && trail >= 0x40 && trail <= 0x96)) {
      ++counted.kana;
    }
  }
}

// An even number of such bytes could equally be GBK pairs, so it proves nothing. An empty lyric
// fails the odd test, although all_of holds for it.
bool is_half_width_kana(std::string_view lyric) {
  return lyric.size() % 2 == 1 && std::all_of(lyric.begin(), lyric.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte >= 0xa1 && byte <= 0xdf;
         });
}

bool reads_as_hanzi(std::string_view lyric, hanzi_encoding encoding) {
  return is_one_hanzi(lyric, encoding) && hanzi_reading(lyric, encoding).has_value();
}

bool reads_as_marked_syllable(std::string_view lyric) {
  const std::optional<std::string> letters = loose_syllable(lyric);
  return letters && find_syllable(*letters).has_value();
}

// The encoding, of UTF-8 (when `utf8_valid`), GBK and Big5, in which the
// most of `lyrics` that are not ASCII read.
hanzi_encoding best_reading(const std::vector<std::string_view>& lyrics, bool utf8_valid) {
  std::size_t utf8 = 0;
  std::size_t gbk = 0;
  std::size_t big5 = 0;
  for (const std::string_view lyric : lyrics) {
    if (is_ascii(lyric)) continue;
    // Validity is judged over all lyrics together, so a single invalid one rules out UTF-8 for the
    // rest. One lyric may add to several of the counts.
    if (utf8_valid &&
        (reads_as_hanzi(lyric, hanzi_encoding::utf8) || reads_as_marked_syllable(lyric))) {
      ++utf8;
    }
    gbk += reads_as_hanzi(lyric, hanzi_encoding::gbk) ? 1 : 0;
    big5 += reads_as_hanzi(lyric, hanzi_encoding::big5) ? 1 : 0;
  }
  if (utf8_valid && utf8 == 0 && gbk == 0 && big5 == 0) return hanzi_encoding::utf8;
  // UTF-8 must beat both others outright: with counts of 2 for UTF-8, 1 for GBK and 2 for Big5,
  // the result is Big5.
  if (utf8_valid && utf8 > gbk && utf8 > big5) return hanzi_encoding::utf8;
  return big5 > gbk ? hanzi_encoding::big5 : hanzi_encoding::gbk;
}

lyric_charset charset_of(hanzi_encoding encoding) {
  switch (encoding) {
    case hanzi_encoding::gbk:
      return lyric_charset::gbk;
    case hanzi_encoding::big5:
      return lyric_charset::big5;
    case hanzi_encoding::utf8:
      break;
  }
  return lyric_charset::utf8;
}

bool reads_traditional(const std::vector<std::string_view>& lyrics, hanzi_encoding encoding) {
  if (encoding == hanzi_encoding::big5) return true;
  std::size_t traditional = 0;
  std::size_t simplified = 0;
  for (const std::string_view lyric : lyrics) {
    const hanzi_script script = script_of(lyric, encoding);
    traditional += script == hanzi_script::traditional ? 1 : 0;
    simplified += script == hanzi_script::simplified ? 1 : 0;
  }
  // A tie, including no evidence at all, counts as simplified.
  return traditional > simplified;
}

lyric_encoding_guess guess(const std::vector<std::string_view>& lyrics, bool declared,
                           std::optional<lyric_charset> written_in) {
  const bool utf8_valid = std::all_of(lyrics.begin(), lyrics.end(), is_valid_utf8);
  // A declaration wins even over lyrics that are not valid UTF-8. A text without lyrics also ends
  // here, as all_of holds for an empty list.
  if (declared || (utf8_valid && std::all_of(lyrics.begin(), lyrics.end(), is_ascii))) {
    return {.japanese = std::any_of(lyrics.begin(), lyrics.end(), holds_utf8_kana)};
  }
  if (utf8_valid && std::any_of(lyrics.begin(), lyrics.end(), holds_utf8_kana) &&
      written_in.value_or(lyric_charset::utf8) == lyric_charset::utf8) {
    return {.japanese = true};
  }
  double_bytes counted;
  for (const std::string_view lyric : lyrics) {
    if (is_half_width_kana(lyric)) return {.charset = lyric_charset::shift_jis, .japanese = true};
    count_shift_jis(lyric, counted);
  }
  // More than half must be kana: 3 of 4 passes (6 > 4), 2 of 4 does not, nor does 0 of 0.
  if (counted.kana * 2 > counted.all)
    return {.charset = lyric_charset::shift_jis, .japanese = true};
  // Must follow the kana tests, which may overrule the known charset.
  if (written_in) return {.charset = *written_in};
  return {.charset = charset_of(best_reading(lyrics, utf8_valid))};
}

}  // namespace

std::optional<hanzi_encoding> lyric_encoding_guess::hanzi() const {
  if (japanese) return std::nullopt;
  switch (charset) {
    case lyric_charset::gbk:
      return hanzi_encoding::gbk;
    case lyric_charset::big5:
      return hanzi_encoding::big5;
    case lyric_charset::utf8:
      return hanzi_encoding::utf8;
    // Reached without kana when the caller said the text was written in Shift-JIS.
    case lyric_charset::shift_jis:
      break;
  }
  return std::nullopt;
}

bool is_ascii(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

bool declares_utf8(std::string_view text) {
  if (text.starts_with(utf8_byte_order_mark)) return true;
  bool in_header = false;
  line_reader lines(text);
  while (const auto line = lines.next()) {
    // Each section line decides anew, so a "Charset=" line among the notes is ignored.
    if (line->starts_with("[#")) in_header = *line == "[#SETTING]" || *line == "[#VERSION]";
    constexpr std::string_view key = "Charset=";
    if (in_header && line->starts_with(key) &&
        equals_ignoring_case(line->substr(key.size()), "UTF-8")) {
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> lyrics_of(std::string_view text) {
  std::vector<std::string_view> lyrics;
  line_reader lines(text);
  while (const auto line = lines.next()) {
    if (is_lyric_line(find_keys(*line))) lyrics.push_back(line->substr(6));
  }
  return lyrics;
}

lyric_encoding_guess lyric_encoding(std::string_view text,
                                    std::optional<lyric_charset> written_in) {
  std::vector<std::string_view> lyrics = lyrics_of(text);
  // Blanks would spoil the tests that look at every byte or expect exactly one Hanzi. Just these
  // local views shrink; lyrics_of itself returns lyrics untrimmed.
  for (std::string_view& lyric : lyrics) lyric = trim_blanks(lyric);
  lyric_encoding_guess found = guess(lyrics, declares_utf8(text), written_in);
  if (const std::optional<hanzi_encoding> encoding = found.hanzi()) {
    found.traditional = reads_traditional(lyrics, *encoding);
  }
  return found;
}

}  // namespace kalvetta
