/*
 * Checks how text from songs and file names is made fit to print on a terminal. Control characters
 * become visible \xNN escapes, while other bytes pass through as they are, even when they are not
 * UTF-8. shortened_text also cuts after forty characters and adds an ellipsis; escaped_text leaves
 * the length alone. The last test shows both at work in a report, the first on lyrics and the
 * second on the file name.
 */
#include "app/common/shown_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "app/common/note_report_text.h"

namespace kalvetta {
namespace {

using namespace std::string_literals;

const std::string ellipsis = "\xE2\x80\xA6";

std::string times(std::size_t count, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// A well-formed UTF-8 character or an escape counts as one, an undecodable byte as half, so forty
// two-byte GBK characters just fit. With 38 letters and five \xFF bytes, 38 + 4 / 2 = 40 is full
// and the fifth byte is dropped. The ellipsis comes on top of the forty.
TEST(ShownText, ShortensToFortyCharactersAndEscapesControls) {
  const struct {
    std::string_view what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain pinyin", "ni", "ni"},
      {"empty", "", ""},
      {"forty letters", times(40, "a"), times(40, "a")},
      {"forty-one letters", times(41, "a"), times(40, "a") + ellipsis},
      {"a long lyric", times(1000, "ab"), times(20, "ab") + ellipsis},
      {"forty Hanzi", times(40, "\xE4\xBD\xA0"), times(40, "\xE4\xBD\xA0")},
      {"forty-one Hanzi", times(41, "\xE4\xBD\xA0"), times(40, "\xE4\xBD\xA0") + ellipsis},
      {"four-byte characters", times(50, "\xF0\x9F\x8E\xB5"),
       times(40, "\xF0\x9F\x8E\xB5") + ellipsis},
      {"eighty bytes of GBK", times(40, "\xC4\xE3"), times(40, "\xC4\xE3")},
      {"more bytes of GBK", times(41, "\xC4\xE3"), times(40, "\xC4\xE3") + ellipsis},
      {"Shift-JIS kana kept raw", "\x82\xA0\x82\xA2", "\x82\xA0\x82\xA2"},
      {"undecodable bytes count half", times(38, "a") + times(5, "\xFF"),
       times(38, "a") + times(4, "\xFF") + ellipsis},
      {"an escape sequence", "\x1b[31mRED", "\\x1B[31mRED"},
      {"C0, DEL and a NUL", "a\tb\r\n\x7f"s + '\0', "a\\x09b\\x0D\\x0A\\x7F\\x00"},
      {"C1 in UTF-8",
       "\xC2\x9B"
       "31m\xC2\x85\xC2\xA0",
       "\\x9B31m\\x85\xC2\xA0"},
      {"an escape counts as one character", times(39, "a") + "\x1b\x1b",
       times(39, "a") + "\\x1B" + ellipsis},
      {"overlong and surrogate forms are bytes", "\xC0\x9B\xED\xA0\x80", "\xC0\x9B\xED\xA0\x80"},
      {"a cut sequence is bytes", "ni\xE4\xBD", "ni\xE4\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortened_text(c.text), c.shown) << c.what;
  }
}

TEST(ShownText, EscapesWithoutShortening) {
  EXPECT_EQ(escaped_text(times(100, "a")), times(100, "a"));
  EXPECT_EQ(escaped_text("song\x1b]0;x\x07.ust"), "song\\x1B]0;x\\x07.ust");
  EXPECT_EQ(escaped_text("\xE6\xAD\x8C.ust"), "\xE6\xAD\x8C.ust");
}

TEST(ShownText, ReportLinesShowLyricsShortenedAndNamesEscaped) {
  note_report report;
  // An empty alias marks the lyric as not in the voicebank. Its escape sequence lies beyond the
  // cut and never shows.
  report.note(times(100000, "x") + "\x1b[31m", {});
  report.note("a \x1b[31mRED", "- ni");
  std::ostringstream out;
  write_note_report(out, "\x1b[2Jsong_VCV.ust", report, alias_words);
  EXPECT_EQ(out.str(),
            "\\x1B[2Jsong_VCV.ust: 1 lyric sung from another alias, 1 not in the "
            "voicebank\n  " +
                times(40, "x") + ellipsis + " (not in the voicebank)\n  a \\x1B[31mRED -> - ni\n");
}

}  // namespace
}  // namespace kalvetta
