/*
 * Checks that lyrics typed with capitals, tone digits, tone marks or Hanzi convert as the plain
 * pinyin they stand for, and that the report tells how they were read. song_of builds a small
 * song, convert_loosely prepares a lyric_readings from that same text and hands it to the
 * converter by pointer, and lyrics_in takes the converted lyrics back out. The report is asked for
 * after the conversion, because lyrics are counted as the converter takes their readings. The
 * encoding tests also question lyric_encoding directly, since its answer decides whether Hanzi are
 * read at all.
 */
#include "lyric/reading/lyric_readings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lyric/convert/vcv_converter.h"
#include "lyric/reading/lyric_encoding.h"
#include "lyric/voicebank/voicebank.h"
#include "tests/support/reference.h"

namespace kalvetta {
namespace {

using testing::lyrics_in;
using testing::split_lines;

// A song of one note a lyric after `header`.
std::string song_of(const std::vector<std::string>& lyrics, std::string_view header = "") {
  // The header goes in before the first note, so a Charset line passed in it belongs to
  // [#SETTING]; one inside a note is ignored, as the encoding test shows. Lyrics are appended as
  // raw bytes, which lets a test write them in GBK, Big5 or Shift-JIS.
  std::string song = "[#SETTING]\nTempo=120\n";
  song.append(header);
  for (std::size_t i = 0; i < lyrics.size(); ++i) {
    song.append("[#").append(std::to_string(i)).append("]\nLength=480\nLyric=");
    song.append(lyrics[i]).append("\nNoteNum=60\n");
  }
  return song;
}

struct loose_result {
  std::string output;
  loose_report report;
};

// Converts `song` with its lyrics read loosely, through the same converter
// in both ways it converts, whole and line by line, which must agree.
loose_result convert_loosely(const std::string& song, const voicebank* bank = nullptr,
                             std::optional<lyric_charset> written_in = std::nullopt) {
  vcv_state state;
  state.rate = 0.8;
  state.options.bank = bank;
  // Copied before anything is converted, so that the line by line run starts from the same rate
  // and bank and keeps no trace of the whole run.
  vcv_state by_line = state;
  lyric_readings readings(song, written_in);
  state.options.readings = &readings;
  stream_converter converter;
  convert_result result{};
  // The members of a braced list are evaluated from left to right, so the song is converted before
  // report() is called. In the other order the report would be taken before anything had been
  // counted.
  loose_result loose{testing::convert_whole(converter, state, song, result), readings.report()};
  EXPECT_EQ(result, convert_result::ok);
  // The second run needs readings of its own: counts gather while a song is converted, so sharing
  // one object would mix the two runs and the comparisons of the reports would prove nothing.
  lyric_readings again(song, written_in);
  by_line.options.readings = &again;
  EXPECT_EQ(testing::convert_line_by_line(by_line, song), loose.output);
  // Each way takes every reading for the lyric it was prepared for, and so
  // counts the same.
  EXPECT_EQ(again.report().changed, loose.report.changed);
  EXPECT_EQ(again.report().unmet, loose.report.unmet);
  EXPECT_EQ(again.report().listed, loose.report.listed);
  return loose;
}

// Converts without readings but at the same rate as convert_loosely, so that a difference between
// the two outputs comes from reading loosely.
std::string convert_strictly(const std::string& song) {
  vcv_state state;
  state.rate = 0.8;
  return testing::convert_line_by_line(state, song);
}

// How a lyric counts in the report.
enum class counted { no, read, not_read };

// Writes the report's list as one string, a line for each entry. An empty syllable marks a lyric
// that was not read: Ni3 with ni gives "Ni3 -> ni", and lo with an empty syllable gives "lo (not
// read)", where appending the syllable adds nothing.
std::string listed(const loose_report& report) {
  std::string text;
  for (const auto& [typed, syllable] : report.listed) {
    text.append(typed).append(syllable.empty() ? " (not read)" : " -> ").append(syllable);
    text.append("\n");
  }
  return text;
}

// Each form stands between "ba" and "a", so its own alias shows that it joins the vowel a, and the
// next alias shows which vowel the converter took from it. For "Hǎo3" these are "a hao" and "ao
// a". For "jü" they are "a ju" and "v a", since the u of ju counts as v. A copied lyric passes on
// no vowel, hence "- a" after it.
TEST(LyricReadings, ReadsLooseFormsAndCopiesWhatItCannotRead) {
  struct form_case {
    const char* typed;
    const char* converted;  // after "ba"
    const char* next;       // what "a" after it becomes
    counted how;
  };
  // counted::no covers what needs no reading, such as "ni" and "-", and what is not taken for
  // pinyin or Hanzi, such as kana, fullwidth letters, "3" or blanks; neither counter moves for
  // these. counted::not_read is for letters or Hanzi that were tried and gave no syllable.
  const form_case cases[] = {
      {"Ni", "a ni", "i a", counted::read},
      {"NI", "a ni", "i a", counted::read},
      {"ni3", "a ni", "i a", counted::read},
      {"ni0", "a ni", "i a", counted::read},
      {"Ni5", "a ni", "i a", counted::read},
      {" ni ", "a ni", "i a", counted::read},
      {"\tni", "a ni", "i a", counted::read},
      {"nǐ", "a ni", "i a", counted::read},
      {"Hǎo3", "a hao", "ao a", counted::read},
      {"lü", "a lv", "v a", counted::read},
      {"lu:", "a lv", "v a", counted::read},
      {"LU:3", "a lv", "v a", counted::read},
      {"nü", "a nv", "v a", counted::read},
      {"nüè", "a nue", "ue a", counted::read},
      {"jü", "a ju", "v a", counted::read},
      {"你", "a ni", "i a", counted::read},
      {" 你\t", "a ni", "i a", counted::read},
      {"ni", "a ni", "i a", counted::no},
      {" - ", "a a", "a a", counted::no},
      {"-", "a a", "a a", counted::no},
      // Copied as typed; the next note starts a phrase.
      {"ni33", "ni33", "- a", counted::not_read},
      {"ni6", "ni6", "- a", counted::not_read},
      {"lo", "lo", "- a", counted::not_read},
      {"Yo", "Yo", "- a", counted::not_read},
      {"R3", "R3", "- a", counted::not_read},
      {"ni hao", "ni hao", "- a", counted::not_read},
      {"a R", "a R", "- a", counted::not_read},
      {"哟", "哟", "- a", counted::not_read},  // yo
      {"呣", "呣", "- a", counted::not_read},  // m
      {"嗯", "a en", "en a", counted::read},   // en, a syllable, before n and ng
      {"呣", "呣", "- a", counted::not_read},  // m
      {"丂", "丂", "- a", counted::not_read},  // no reading
      {"你好", "你好", "- a", counted::not_read},
      {"あ", "あ", "- a", counted::no},
      {"ｎｉ", "ｎｉ", "- a", counted::no},
      {"、", "、", "- a", counted::no},
      {"3", "3", "- a", counted::no},
      {"", "", "- a", counted::no},
      {"  ", "  ", "- a", counted::no},
  };
  for (const form_case& c : cases) {
    const loose_result r = convert_loosely(song_of({"ba", c.typed, "a"}));
    EXPECT_EQ(lyrics_in(r.output), (std::vector<std::string>{"- ba", c.converted, c.next}))
        << '"' << c.typed << '"';
    EXPECT_EQ(r.report.changed, c.how == counted::read ? 1u : 0u) << '"' << c.typed << '"';
    EXPECT_EQ(r.report.unmet, c.how == counted::not_read ? 1u : 0u) << '"' << c.typed << '"';
  }
}

// A rest is recognised with blanks around it and in either case: " R " after ni gives "i R" and
// "R", as a plain R would. Ni3 is the one lyric changed, and NoteNum=Ni is the one unmet, copied
// whole although it looks like a key of its own.
TEST(LyricReadings, RestsWithBlanksAreRestsAndOtherLinesStayAsTheyWere) {
  // Lines with a Length or Intensity key are no lyrics: the first is held
  // as the Length line, the second left out as an Intensity line.
  const std::string song = song_of({"Ni3", " R ", "hao", "r\t"}) +
                           "[#9]\nLyric=Ni Length=480\nLyric=Ni Intensity=5\nLyric=NoteNum=Ni\n";
  const loose_result r = convert_loosely(song);
  EXPECT_EQ(lyrics_in(r.output), (std::vector<std::string>{"- ni", "i R", "R", "- hao", "ao R", "R",
                                                           "Ni Length=480", "NoteNum=Ni"}));
  EXPECT_EQ(r.report.changed, 1u);
  EXPECT_EQ(r.report.unmet, 1u);
}

// The polyphones of both tests below, with what they are sung as: "-" holds
// a vowel within a word (银 - 行).
const std::vector<std::string> polyphone_lyrics = {
    "长", "大", "R", "银", "行", "R", "目", "的", "R",  "了", "R",  "行", "R",
    "音", "乐", "R", "快", "乐", "R", "银", "-",  "行", "R",  "长", "x",  "大"};
// Each of the 8 rests gives two aliases, the ending of the vowel before it and the rest itself, so
// the 26 lyrics become 34. Adding a lyric above means adding its aliases here and correcting the
// counts in both tests.
const std::vector<std::string> polyphones_sung = {
    "- zhang", "ang da",  "a R",   "R",    "- yin",   "in hang", "ang R",  "R",     "- mu",
    "u di",    "i R",     "R",     "- le", "e R",     "R",       "- xing", "ing R", "R",
    "- yin",   "in yue",  "ue R",  "R",    "- kuai",  "ai le",   "e R",    "R",     "- yin",
    "in in",   "in hang", "ang R", "R",    "- chang", "x",       "- da"};

// The GBK bytes of the characters of polyphone_lyrics (Python's gbk codec).
std::string gbk_of(const std::string& utf8) {
  // ASCII lyrics such as "R", "-" and "x" have the same bytes in GBK and fall through to the
  // return below. A Hanzi missing from this table would do so too and put UTF-8 bytes into a GBK
  // song, so a new one in polyphone_lyrics needs an entry here.
  static const std::vector<std::pair<std::string, std::string>> codes = {
      {"长", "\xb3\xa4"}, {"大", "\xb4\xf3"}, {"银", "\xd2\xf8"}, {"行", "\xd0\xd0"},
      {"目", "\xc4\xbf"}, {"的", "\xb5\xc4"}, {"了", "\xc1\xcb"}, {"音", "\xd2\xf4"},
      {"乐", "\xc0\xd6"}, {"快", "\xbf\xec"}, {"你", "\xc4\xe3"}, {"好", "\xba\xc3"}};
  for (const auto& [from, to] : codes) {
    if (from == utf8) return to;
  }
  return utf8;
}

// The 16 changed lyrics are the Hanzi, counted note by note, and one character can get several
// readings: 行 is hang after 银 but xing between rests, and 乐 is yue after 音 but le after 快. The "-"
// does not break the word 银行, while "x" does part 长 from 大, so that 长 is chang there and not
// zhang. A UTF-8 Charset line must change none of this.
TEST(LyricReadings, PolyphonesAreReadInThePhrasesOfConsecutiveNotes) {
  for (const std::string_view header : {"", "Charset=UTF-8\n"}) {
    const std::string song = song_of(polyphone_lyrics, header);
    const loose_result r = convert_loosely(song);
    EXPECT_EQ(lyrics_in(r.output), polyphones_sung) << header;
    EXPECT_EQ(r.report.changed, 16u);
    EXPECT_EQ(r.report.unmet, 1u);  // "x"
    // The list keeps one entry for a lyric as typed, with its first reading: the 行 read as xing
    // comes before 音 in the song and still adds no entry. These ten entries fill the list, so "x"
    // is counted in unmet without being shown.
    EXPECT_EQ(listed(r.report),
              "长 -> zhang\n大 -> da\n银 -> yin\n行 -> hang\n目 -> mu\n的 -> di\n了 -> le\n"
              "音 -> yin\n乐 -> yue\n快 -> kuai\n");
  }
}

TEST(LyricReadings, PolyphonesAreReadInGbkSongs) {
  std::vector<std::string> lyrics;
  for (const std::string& lyric : polyphone_lyrics) lyrics.push_back(gbk_of(lyric));
  const std::string song = song_of(lyrics);
  // Checked apart from the conversion, so that a wrong guess of the encoding can be told from a
  // wrong reading.
  EXPECT_EQ(lyric_encoding(song).hanzi(), hanzi_encoding::gbk);
  const loose_result r = convert_loosely(song);
  EXPECT_EQ(lyrics_in(r.output), polyphones_sung);
  EXPECT_EQ(r.report.changed, 16u);
  // The report shows them in UTF-8.
  EXPECT_EQ(listed(r.report),
            "长 -> zhang\n大 -> da\n银 -> yin\n行 -> hang\n目 -> mu\n的 -> di\n了 -> le\n"
            "音 -> yin\n乐 -> yue\n快 -> kuai\n");
  // Hanzi without a reading, with blanks and several in one note.
  const loose_result unread = convert_loosely(
      song_of({"\xc4\xe3", " \x81\x40", "\xc4\xe3\xba\xc3", "\xd3\xb4", "ni\xc4\xe3"}));
  EXPECT_EQ(lyrics_in(unread.output),
            (std::vector<std::string>{"- ni", " \x81\x40", "\xc4\xe3\xba\xc3", "\xd3\xb4",
                                      "ni\xc4\xe3"}));
  // The mixed "ni你" is copied without an entry, while 你好, which is Hanzi alone, is listed as not
  // read. The blank before 丂 stays in both the output and the report.
  EXPECT_EQ(listed(unread.report), "你 -> ni\n 丂 (not read)\n你好 (not read)\n哟 (not read)\n");
}

// An empty encoding is what a Japanese song gives. In UTF-8 one kana is enough for that, but the
// bytes of Shift-JIS kana can be GBK codes too, so there the share counts: 82 A0, 8D 44, 83 41 has
// two kana in three lyrics and is Japanese, while with C4 E3 in place of 83 41 it has one in three
// and is GBK.
TEST(LyricReadings, TellsTheEncodingOfTheHanziLyrics) {
  struct encoding_case {
    std::string song;
    std::optional<hanzi_encoding> encoding;
    const char* name;
  };
  const std::string gbk_ni = "\xc4\xe3";
  const std::string sjis_a = "\x82\xa0";    // hiragana a in Shift-JIS
  const std::string sjis_hao = "\x8d\x44";  // 好 in Shift-JIS
  // A Charset line before the notes wins even over bytes that are not valid UTF-8, such as C4 E3.
  // Its key must match in case, its value need not.
  const encoding_case cases[] = {
      {song_of({"ni", "hao"}), hanzi_encoding::utf8, "ASCII"},
      {song_of({"你", "nǐ"}), hanzi_encoding::utf8, "UTF-8"},
      {song_of({"你", "nǐ", "あ"}), std::nullopt, "UTF-8 with a kana is Japanese"},
      {song_of({gbk_ni, "ni"}), hanzi_encoding::gbk, "GBK"},
      {song_of({gbk_ni, "\x81\x40"}), hanzi_encoding::gbk, "GBK, one each side of GB2312"},
      {song_of({gbk_ni}, "Charset=UTF-8\n"), hanzi_encoding::utf8, "declared"},
      {song_of({gbk_ni}, "charset=utf-8\n"), hanzi_encoding::gbk, "a key of other case"},
      {song_of({gbk_ni}, "Charset=utf-8\n"), hanzi_encoding::utf8, "a value of other case"},
      {"[#VERSION]\nCharset=utf-8\n" + song_of({gbk_ni}), hanzi_encoding::utf8,
       "declared in [#VERSION], as OpenUtau writes it"},
      {"[#0000]\nCharset=UTF-8\n" + song_of({gbk_ni}), hanzi_encoding::gbk, "declared in a note"},
      {"\xef\xbb\xbf" + song_of({gbk_ni}), hanzi_encoding::utf8, "byte-order mark"},
      {song_of({sjis_a, sjis_hao, "\x83\x41"}), std::nullopt, "Shift-JIS, mostly kana"},
      {song_of({sjis_a, sjis_hao, gbk_ni}), hanzi_encoding::gbk, "Shift-JIS, mostly not kana"},
      {song_of({gbk_ni, "\xed\xa0\x80"}), hanzi_encoding::gbk, "a surrogate is no UTF-8"},
      {song_of({"\xc0\xaf"}), hanzi_encoding::gbk, "an overlong form is no UTF-8"},
  };
  for (const encoding_case& c : cases)
    EXPECT_EQ(lyric_encoding(c.song).hanzi(), c.encoding) << c.name;
}

// 8D 44 has the form of a GBK code, so it is the guess of a Japanese song that keeps it from being
// looked up or counted as unmet. Ni3 is ASCII and is read all the same.
TEST(LyricReadings, ShiftJisLyricsAreNotReadAsHanzi) {
  const std::string song = song_of({"\x82\xa0", "\x8d\x44", "Ni3", "\x83\x41", "\x82\xa0\x81\x5b"});
  const loose_result r = convert_loosely(song);
  EXPECT_EQ(lyrics_in(r.output), (std::vector<std::string>{"\x82\xa0", "\x8d\x44", "- ni",
                                                           "\x83\x41", "\x82\xa0\x81\x5b"}));
  EXPECT_EQ(listed(r.report), "Ni3 -> ni\n");
  EXPECT_EQ(r.report.unmet, 0u);
}

// Bytes can be valid in several encodings, so the lyrics of the song decide together. C3 A8 reads
// in GBK and in UTF-8, one lyric for each, and the tie goes to GBK. E7 8C AB has three bytes,
// which is no GBK pair, so UTF-8 wins. B6 alone is no pair either and falls to Shift-JIS, but B6
// DE is one and goes to GBK.
TEST(LyricReadings, TakesTheEncodingInWhichTheMostLyricsRead) {
  struct guess_case {
    std::vector<std::string> lyrics;
    lyric_charset charset;
    bool japanese;
    bool traditional;
    const char* name;
  };
  const guess_case cases[] = {
      {{"\xc3\xa8"}, lyric_charset::gbk, false, false, "猫 in GBK, è in UTF-8: a tie"},
      {{"\xe7\x8c\xab"}, lyric_charset::utf8, false, false, "猫 in UTF-8"},
      {{"\xc3\xa8", "\xc3\xa8"}, lyric_charset::gbk, false, false, "猫猫 in GBK"},
      {{"ni", "\xc3\xa8", "hao"}, lyric_charset::gbk, false, false, "pinyin counts for neither"},
      {{"\xc7\xa7", "\xc9\xbd", "\xcb\xae", "\xc2\xb7", "\xc3\xa3", "\xc3\xa3"},
       lyric_charset::gbk,
       false,
       false,
       "千山水路茫茫 in GBK, valid UTF-8 too"},
      {{"\xac\xee", "\xa4\xd1", "\xaa\xba", "\xb8\xa8", "\xb8\xad", "\xc4\xc6", "\xba\xa1",
        "\xa6\x61"},
       lyric_charset::big5,
       false,
       true,
       "秋天的落葉飄滿地 in Big5"},
      {{"銀", "行"}, lyric_charset::utf8, false, true, "traditional UTF-8"},
      {{"银", "行"}, lyric_charset::utf8, false, false, "simplified UTF-8"},
      {{"nǐ", "hǎo"}, lyric_charset::utf8, false, false, "tone marks"},
      {{"夢を見た"}, lyric_charset::utf8, true, false, "Japanese in UTF-8"},
      {{"\xb6\xde\xaf\xba\xb3"}, lyric_charset::shift_jis, true, false, "ｶﾞｯｺｳ in Shift-JIS"},
      {{"\xb6"}, lyric_charset::shift_jis, true, false, "ｶ in Shift-JIS"},
      {{"\xb6\xde"}, lyric_charset::gbk, false, false, "ｶﾞ: two bytes that GBK reads"},
      {{"\x82\xa0", "\x82\xa2", "\x8d\x44"}, lyric_charset::shift_jis, true, false, "あい好"},
  };
  for (const guess_case& c : cases) {
    const lyric_encoding_guess found = lyric_encoding(song_of(c.lyrics));
    EXPECT_EQ(found.charset, c.charset) << c.name;
    EXPECT_EQ(found.japanese, c.japanese) << c.name;
    EXPECT_EQ(found.traditional, c.traditional) << c.name;
  }
}

// A file from a program whose code page is known, as UTAU writes it in
// Windows' ANSI code page, is read in that code page unless it declares
// UTF-8; kana still make it Japanese.
TEST(LyricReadings, AFileWrittenInAKnownCodePageIsReadInIt) {
  // read_as is empty for two different reasons, which is why japanese is compared as well: the
  // case on 932 has no kana but a code page whose Hanzi are not read, and the last two cases have
  // kana. Otherwise the known code page beats the guess: E7 8C AB would be guessed as UTF-8 and is
  // taken as GBK on 936.
  struct written_case {
    std::string song;
    std::optional<lyric_charset> written_in;
    std::optional<hanzi_encoding> read_as;
    bool japanese;
    const char* name;
  };
  const std::string gbk_mao = "\xc3\xa8";  // 猫 in GBK, è in UTF-8
  const written_case cases[] = {
      {song_of({gbk_mao}), lyric_charset::gbk, hanzi_encoding::gbk, false, "GBK 猫 on 936"},
      {song_of({gbk_mao}), lyric_charset::utf8, hanzi_encoding::utf8, false, "UTF-8 è on 65001"},
      {song_of({gbk_mao}), lyric_charset::big5, hanzi_encoding::big5, false, "on 950"},
      {song_of({gbk_mao}), lyric_charset::shift_jis, std::nullopt, false, "on 932: not read"},
      {song_of({"\xe7\x8c\xab"}), lyric_charset::gbk, hanzi_encoding::gbk, false,
       "UTF-8 bytes on 936 are GBK"},
      {"\xef\xbb\xbf" + song_of({"\xe7\x8c\xab"}), lyric_charset::gbk, hanzi_encoding::utf8, false,
       "a byte-order mark still means UTF-8"},
      {song_of({"\xe7\x8c\xab"}, "Charset=UTF-8\n"), lyric_charset::gbk, hanzi_encoding::utf8,
       false, "so does a Charset line"},
      {song_of({"\x82\xa0", "\x82\xa2", "\x8d\x44"}), lyric_charset::gbk, std::nullopt, true,
       "Shift-JIS kana on 936 are Japanese"},
      {song_of({"夢", "を"}), lyric_charset::utf8, std::nullopt, true, "UTF-8 kana on 65001"},
  };
  for (const written_case& c : cases) {
    const lyric_encoding_guess found = lyric_encoding(c.song, c.written_in);
    EXPECT_EQ(found.hanzi(), c.read_as) << c.name;
    EXPECT_EQ(found.japanese, c.japanese) << c.name;
  }
  // Carries the known code page through a whole conversion: C3 A8 taken as GBK is 猫 and is sung as
  // mao.
  const loose_result cat = convert_loosely(song_of({gbk_mao}), nullptr, lyric_charset::gbk);
  EXPECT_EQ(lyrics_in(cat.output), (std::vector<std::string>{"- mao"}));
}

// The Ni3 after four copied lyrics begins a phrase, "- ni", because a copy leaves no vowel to
// join. The last check is the contrast, a song of one Hanzi without kana.
TEST(LyricReadings, JapaneseLyricsLeaveTheirHanziUnread) {
  // 夢 あ ｶ, a kana after a letter, and Ni3, in Shift-JIS: only the last is
  // read or counted.
  const loose_result r =
      convert_loosely(song_of({"\x96\xb2", "\x82\xa0", "\xb6", "a\x82\xa0", "Ni3"}));
  EXPECT_TRUE(r.report.japanese);
  EXPECT_EQ(lyrics_in(r.output),
            (std::vector<std::string>{"\x96\xb2", "\x82\xa0", "\xb6", "a\x82\xa0", "- ni"}));
  EXPECT_EQ(listed(r.report), "Ni3 -> ni\n");
  const loose_result utf8 = convert_loosely(song_of({"夢", "を", "見", "た", "nǐ"}));
  EXPECT_TRUE(utf8.report.japanese);
  EXPECT_EQ(lyrics_in(utf8.output), (std::vector<std::string>{"夢", "を", "見", "た", "- ni"}));
  EXPECT_FALSE(convert_loosely(song_of({"你"})).report.japanese);
}

// 行 after 銀 is hang and not xing, so phrases are found in Big5 songs too. The output keeps the
// bytes of the song, as the copied BB C8 BB C8 shows, while the report has them in UTF-8.
TEST(LyricReadings, Big5SongsAreReadAndShownInUtf8) {
  // 銀行, and 銀銀 in one note, in Big5.
  const loose_result r =
      convert_loosely(song_of({"\xbb\xc8", "\xa6\xe6", "R", "\xbb\xc8\xbb\xc8"}));
  EXPECT_EQ(lyrics_in(r.output),
            (std::vector<std::string>{"- yin", "in hang", "ang R", "R", "\xbb\xc8\xbb\xc8"}));
  EXPECT_EQ(listed(r.report), "銀 -> yin\n行 -> hang\n銀銀 (not read)\n");
}

// C4 E3 makes the whole song GBK, so C7 90 after the n is not taken for a tone mark. Such lyrics
// are copied and not even listed as not read, whereas Ni3 is read here too.
TEST(LyricReadings, ToneMarksAreReadInUtf8SongsOnly) {
  // In a GBK song the bytes of "ǐ" in UTF-8 are a character of its own.
  const std::string song = song_of({"\xc4\xe3", "n\xc7\x90", "n\xa8\xa9", "Ni3"});
  const loose_result r = convert_loosely(song);
  EXPECT_EQ(lyrics_in(r.output),
            (std::vector<std::string>{"- ni", "n\xc7\x90", "n\xa8\xa9", "- ni"}));
  EXPECT_EQ(listed(r.report), "你 -> ni\nNi3 -> ni\n");
}

// The [VOWEL] lines put yo and lo under the vowel o, which makes them syllables for this bank
// although they are none without it. Yo, lo3 and 哟 then read as yo, lo and yo, and the note after
// each joins with o, as in "o ni".
TEST(LyricReadings, AVoicebanksVowelListsCountAsSyllables) {
  voicebank bank;
  bank.read_presamp("[VOWEL]\no=o=yo,lo=100\ni=i=ni=100\n[ENDTYPE]\n%v% R\n");
  bank.add_oto("a.wav=- yo\nb.wav=o lo\nc.wav=o ni\nd.wav=i R\ne.wav=o yo\n");
  const std::string song = song_of({"Yo", "lo3", "哟", "ni", "R"});
  const loose_result r = convert_loosely(song, &bank);
  EXPECT_EQ(lyrics_in(r.output),
            (std::vector<std::string>{"- yo", "o lo", "o yo", "o ni", "i R", "R"}));
  EXPECT_EQ(listed(r.report), "Yo -> yo\nlo3 -> lo\n哟 -> yo\n");
  const loose_result without = convert_loosely(song);
  EXPECT_EQ(listed(without.report), "Yo (not read)\nlo3 (not read)\n哟 (not read)\n");
}

// Of the 16 lyrics 2 are lo and 1 is ha, which leaves 13 changed. Repeats are counted again but
// listed once, so Ni, lo, Hao and the seven from Ba to Ga make ten, and Ka and Xi are counted
// without being listed.
TEST(LyricReadings, TheReportCountsEveryLyricAndListsTenDistinctOnes) {
  std::vector<std::string> lyrics;
  for (const char* typed : {"Ni", "Ni", "lo", "lo", "Hao", "Ba", "Ma", "Da", "Ta", "Na", "La", "Ga",
                            "Ka", "Ni", "ha", "Xi"}) {
    lyrics.emplace_back(typed);
  }
  const loose_result r = convert_loosely(song_of(lyrics));
  // "ha" is a syllable as typed.
  EXPECT_EQ(r.report.changed, 13u);
  EXPECT_EQ(r.report.unmet, 2u);
  EXPECT_EQ(listed(r.report),
            "Ni -> ni\nlo (not read)\nHao -> hao\nBa -> ba\nMa -> ma\nDa -> da\nTa -> ta\n"
            "Na -> na\nLa -> la\nGa -> ga\n");
}

TEST(LyricReadings, PlainPinyinConvertsAsWithoutReadingLoosely) {
  std::mt19937 random(7);
  for (int i = 0; i < 20; ++i) {
    std::string song = testing::random_song(random, 50);
    // la1 would be read as la loosely but copied strictly, so it is made plain first. The search
    // starts again from the beginning after each replacement, so la11 loses both digits, and as
    // each pass removes a character the loop ends.
    for (std::size_t at = song.find("la1"); at != std::string::npos; at = song.find("la1")) {
      song.replace(at, 3, "la");
    }
    const loose_result r = convert_loosely(song);
    EXPECT_TRUE(r.output == convert_strictly(song)) << song;
    EXPECT_TRUE(r.report.empty());
  }
}

// A reading belongs to a lyric at its place in the text, not to the word. The text in other has
// Ni3 and Hao3 as its first two notes, the converted song has them the other way round, so neither
// is taken, both are copied as typed and the report stays empty. Readings must therefore be
// prepared from the very text that is converted.
TEST(LyricReadings, ReadingsOfAnotherTextAreNotUsed) {
  const std::string song = song_of({"Ni3", "hao"});
  const std::string other = song_of({"Ni3", "Hao3", "ni"});
  for (const std::string* prepared : {&other, &song}) {
    vcv_state state;
    lyric_readings readings(*prepared);
    state.options.readings = &readings;
    const std::string output = testing::convert_line_by_line(state, song_of({"Hao3", "Ni3"}));
    EXPECT_EQ(lyrics_in(output), (std::vector<std::string>{"Hao3", "Ni3"}));
    EXPECT_TRUE(readings.report().empty());
  }
}

}  // namespace
}  // namespace kalvetta
