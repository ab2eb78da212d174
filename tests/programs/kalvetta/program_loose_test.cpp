// Runs of the built program with --loose-lyrics, on songs the tests write.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/programs/program_fixture.h"

namespace kalvetta::program_testing {
namespace {

// A song of one note a lyric after `header`, each 480 long with its own
// intensity.
std::string song_of(const std::vector<std::string>& lyrics, std::string_view header = "") {
  // `header` lands inside [#SETTING], where a Charset line belongs. Each note carries its own
  // Length, NoteNum and Intensity, so no note depends on lines held from an earlier one or from
  // another file.
  std::string song = "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120\r\n";
  song.append(header);
  for (std::size_t i = 0; i < lyrics.size(); ++i) {
    song.append("[#").append(std::to_string(1000 + i)).append("]\r\nLength=480\r\nLyric=");
    // The rising intensity shows which note a release took its value from: the rest at index 4
    // follows 83, and at rate 0.5 that gives 41.5, written as 41.
    song.append(lyrics[i]).append("\r\nNoteNum=60\r\nIntensity=").append(std::to_string(80 + i));
    song.append("\r\n");
  }
  return song;
}

// Readings depend on the neighbouring notes: 长 before 大 is "zhang". The padded " R " is treated as
// a rest and split, but does not count among the seven lyrics read. In a song the second part of a
// split rest gets the header [#0000], where a plugin file gets [#INSERT].
TEST_F(Program, ReadsAUtf8SongOfHanziAndPinyinInOtherForms) {
  const std::string song =
      song_of({"我", "们", "长", "大", " R ", "Ni3", "Hǎo", "了", "R"}, "Charset=UTF-8\r\n");
  write_file(dir_ / "song.ust", song);
  const run_result r = run({"--loose-lyrics", "song.ust"}, "0.5\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, greeting +
                       "song_VCV.ust: 7 lyrics read as pinyin, 0 not read\n"
                       "  我 -> wo\n  们 -> men\n  长 -> zhang\n  大 -> da\n  Ni3 -> ni\n"
                       "  Hǎo -> hao\n  了 -> le\n");
  const std::string expected =
      "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120\r\nCharset=UTF-8\r\n"
      "[#1000]\r\nLength=480\r\nLyric=- wo\r\nNoteNum=60\r\n"
      "[#1001]\r\nLength=480\r\nLyric=o men\r\nNoteNum=60\r\n"
      "[#1002]\r\nLength=480\r\nLyric=en zhang\r\nNoteNum=60\r\n"
      "[#1003]\r\nLength=480\r\nLyric=ang da\r\nNoteNum=60\r\n"
      "[#1004]\r\nLength=120\r\nLyric=a R\r\nNoteNum=60\r\nIntensity=41\r\n"
      "[#0000]\r\nLength=360\r\nLyric=R\r\nNoteNum=60\r\n"
      "[#1005]\r\nLength=480\r\nLyric=- ni\r\nNoteNum=60\r\n"
      "[#1006]\r\nLength=480\r\nLyric=i hao\r\nNoteNum=60\r\n"
      "[#1007]\r\nLength=480\r\nLyric=ao le\r\nNoteNum=60\r\n"
      "[#1008]\r\nLength=120\r\nLyric=e R\r\nNoteNum=60\r\nIntensity=43\r\n"
      "[#0000]\r\nLength=360\r\nLyric=R\r\nNoteNum=60\r\n";
  EXPECT_EQ(read_file(dir_ / "song_VCV.ust"), expected);
  // The input must stay byte for byte as it was; only the _VCV file is new.
  EXPECT_EQ(read_file(dir_ / "song.ust"), song);
}

TEST_F(Program, ReadsAGbkSongAndShowsItsHanziInUtf8) {
  // 银行 目的 音乐 快乐, 行 alone, and 哟 (yo) and 丂 (no reading), in GBK.
  const std::string song =
      song_of({"\xd2\xf8", "\xd0\xd0", "R", "\xc4\xbf", "\xb5\xc4", "R", "\xd2\xf4", "\xc0\xd6",
               "\xbf\xec", "\xc0\xd6", "R", "\xd0\xd0", "R", "\xd3\xb4", "\x81\x40", "ni"});
  // The rests set the words apart, so one character can have two readings: 行 is "hang" after 银 but
  // "xing" alone, and 乐 is "yue" after 音 but "le" after 快.
  write_file(dir_ / "gbk.ust", song);
  const run_result r = run({"--loose-lyrics", "gbk.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The counts are of notes, the list is of distinct lyrics with their first reading. Nine notes
  // were read but only seven are listed, because 行 and 乐 occur twice. Lyrics that were not read
  // keep their GBK bytes in the output, although the report shows them in UTF-8.
  EXPECT_EQ(r.out, greeting +
                       "gbk_VCV.ust: 9 lyrics read as pinyin, 2 not read\n"
                       "  银 -> yin\n  行 -> hang\n  目 -> mu\n  的 -> di\n  音 -> yin\n"
                       "  乐 -> yue\n  快 -> kuai\n  哟 (not read)\n  丂 (not read)\n");
  EXPECT_EQ(testing::lyrics_in(read_file(dir_ / "gbk_VCV.ust")),
            (std::vector<std::string>{"- yin",   "in hang", "ang R",    "R",        "- mu",
                                      "u di",    "i R",     "R",        "- yin",    "in yue",
                                      "ue kuai", "ai le",   "e R",      "R",        "- xing",
                                      "ing R",   "R",       "\xd3\xb4", "\x81\x40", "- ni"}));
}

// Lyrics in every form, UTF-8 without a Charset line, and fifteen distinct
// ones counted, of which the report lists ten and counts the others.
const std::vector<std::string> mixed_lyrics = {"Ni3", "nǐ",  "NI",  " ni ",    "lü",   "lu:", "nüè",
                                               "你",  "好",  "-",   "R",       "ni33", "lo",  "１",
                                               "ni",  "Ni3", "a R", "\tHao\t", "丂",   "Ba",  "r"};

// The syllables sung in `lyrics` (VCV lyrics of a converted song), rests
// left out.
std::string sung_syllables(const std::vector<std::string>& lyrics) {
  std::string sung;
  for (const std::string& lyric : lyrics) {
    // Leaves out both parts of a split rest, the release such as "ao R" and the "R" behind it.
    if (lyric == "R" || lyric.ends_with(" R")) continue;
    if (!sung.empty()) sung += ' ';
    // Takes what follows the last space, "hao" from "i hao". Without a space rfind returns npos,
    // and npos + 1 wraps to 0, so the whole lyric is kept.
    sung += lyric.substr(lyric.rfind(' ') + 1);
  }
  return sung;
}

TEST_F(Program, ReadsHanziByWordsInUtf8GbkBig5AndTraditionalCharacters) {
  // 外面的世界 我觉得有点冷 为了得到你 现在行动 我的士兵 北京都很好 轻轻地
  // 银行 秋天的落叶飘满地, in simplified and traditional characters (OpenCC's
  // s2tw), a rest after each.
  const std::vector<std::pair<std::string, std::vector<std::string>>> songs = {
      {"simplified.ust",
       {"外", "面", "的", "世", "界", "R",  "我", "觉", "得", "有", "点", "冷", "R",
        "为", "了", "得", "到", "你", "R",  "现", "在", "行", "动", "R",  "我", "的",
        "士", "兵", "R",  "北", "京", "都", "很", "好", "R",  "轻", "轻", "地", "R",
        "银", "行", "R",  "秋", "天", "的", "落", "叶", "飘", "满", "地", "R"}},
      {"gbk.ust",
       {"\xcd\xe2", "\xc3\xe6", "\xb5\xc4", "\xca\xc0", "\xbd\xe7", "R",        "\xce\xd2",
        "\xbe\xf5", "\xb5\xc3", "\xd3\xd0", "\xb5\xe3", "\xc0\xe4", "R",        "\xce\xaa",
        "\xc1\xcb", "\xb5\xc3", "\xb5\xbd", "\xc4\xe3", "R",        "\xcf\xd6", "\xd4\xda",
        "\xd0\xd0", "\xb6\xaf", "R",        "\xce\xd2", "\xb5\xc4", "\xca\xbf", "\xb1\xf8",
        "R",        "\xb1\xb1", "\xbe\xa9", "\xb6\xbc", "\xba\xdc", "\xba\xc3", "R",
        "\xc7\xe1", "\xc7\xe1", "\xb5\xd8", "R",        "\xd2\xf8", "\xd0\xd0", "R",
        "\xc7\xef", "\xcc\xec", "\xb5\xc4", "\xc2\xe4", "\xd2\xb6", "\xc6\xae", "\xc2\xfa",
        "\xb5\xd8", "R"}},
      {"traditional.ust",
       {"外", "面", "的", "世", "界", "R",  "我", "覺", "得", "有", "點", "冷", "R",
        "為", "了", "得", "到", "你", "R",  "現", "在", "行", "動", "R",  "我", "的",
        "士", "兵", "R",  "北", "京", "都", "很", "好", "R",  "輕", "輕", "地", "R",
        "銀", "行", "R",  "秋", "天", "的", "落", "葉", "飄", "滿", "地", "R"}},
      {"big5.ust",
       {"\xa5\x7e", "\xad\xb1", "\xaa\xba", "\xa5\x40", "\xac\xc9", "R",        "\xa7\xda",
        "\xc4\xb1", "\xb1\x6f", "\xa6\xb3", "\xc2\x49", "\xa7\x4e", "R",        "\xac\xb0",
        "\xa4\x46", "\xb1\x6f", "\xa8\xec", "\xa7\x41", "R",        "\xb2\x7b", "\xa6\x62",
        "\xa6\xe6", "\xb0\xca", "R",        "\xa7\xda", "\xaa\xba", "\xa4\x68", "\xa7\x4c",
        "R",        "\xa5\x5f", "\xa8\xca", "\xb3\xa3", "\xab\xdc", "\xa6\x6e", "R",
        "\xbb\xb4", "\xbb\xb4", "\xa6\x61", "R",        "\xbb\xc8", "\xa6\xe6", "R",
        "\xac\xee", "\xa4\xd1", "\xaa\xba", "\xb8\xa8", "\xb8\xad", "\xc4\xc6", "\xba\xa1",
        "\xa6\x61", "R"}},
  };
  // No song has a Charset line, so the encoding must be found from the lyrics alone, and all four
  // must give the same syllables. The text holds characters whose reading hangs on the word: 行 in
  // 行动 and 银行, and 地 in 轻轻地 and 满地.
  for (const auto& [name, lyrics] : songs) {
    write_file(dir_ / name, song_of(lyrics));
    const run_result r = run({"--loose-lyrics", name}, "0.8\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string output = name.substr(0, name.size() - 4) + "_VCV.ust";
    EXPECT_EQ(sung_syllables(testing::lyrics_in(read_file(dir_ / output))),
              "wai mian de shi jie wo jue de you dian leng wei le de dao ni xian zai xing dong "
              "wo de shi bing bei jing dou hen hao qing qing de yin hang "
              "qiu tian de luo ye piao man di")
        << name;
  }
}

// A single note gives the least to judge an encoding by. Japanese lyrics must come out unchanged,
// even where they hold characters that are also Hanzi, as 夢 and 見 do.
TEST_F(Program, ReadsOneNoteFilesInTheirEncodingAndSaysWhenTheyAreJapanese) {
  struct one_note {
    const char* name;
    std::string lyric;
    std::string sung;
    std::string report;
  };
  const one_note cases[] = {
      {"gbk.ust", "\xc3\xa8", "- mao",
       "gbk_VCV.ust: 1 lyric read as pinyin, 0 not read\n  猫 -> mao\n"},
      {"utf8.ust", "猫", "- mao",
       "utf8_VCV.ust: 1 lyric read as pinyin, 0 not read\n  猫 -> mao\n"},
      {"dream.ust", "夢を見た", "夢を見た", "dream_VCV.ust: Japanese lyrics, no Hanzi read\n"},
      {"school.ust", "\xb6\xde\xaf\xba\xb3", "\xb6\xde\xaf\xba\xb3",
       "school_VCV.ust: Japanese lyrics, no Hanzi read\n"},
  };
  for (const one_note& c : cases) {
    write_file(dir_ / c.name, song_of({c.lyric}));
    const run_result r = run({"--loose-lyrics", c.name}, "0.8\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, greeting + c.report) << c.name;
    const std::string output = std::string(c.name).substr(0, std::string(c.name).size() - 4);
    // The song has one note and no rest, so front() is its whole result.
    EXPECT_EQ(testing::lyrics_in(read_file(dir_ / (output + "_VCV.ust"))).front(), c.sung)
        << c.name;
  }
}

TEST_F(Program, ReadsASongOfMixedFormsAndListsTenOfItsLyrics) {
  write_file(dir_ / "mixed.ust", song_of(mixed_lyrics));
  const run_result r = run({"--loose-lyrics", "mixed.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Ni3 occurs twice and counts twice, which makes 12 read and 4 not read, but it is listed once.
  // That leaves 15 distinct lyrics, ten shown and five counted. Lyrics such as "-", "R", "ni", "a
  // R" and "r" are neither counted nor listed.
  EXPECT_EQ(r.out, greeting +
                       "mixed_VCV.ust: 12 lyrics read as pinyin, 4 not read\n"
                       "  Ni3 -> ni\n  nǐ -> ni\n  NI -> ni\n   ni  -> ni\n  lü -> lv\n"
                       "  lu: -> lv\n  nüè -> nue\n  你 -> ni\n  好 -> hao\n"
                       "  ni33 (not read)\n  ... and 5 more\n");
  // An unread lyric breaks the chain, so the "ni" after it starts as "- ni". The "a R" that was
  // already in the song is kept as it is, while the final "r" is taken for a rest and split into
  // "a R" and "R".
  EXPECT_EQ(
      testing::lyrics_in(read_file(dir_ / "mixed_VCV.ust")),
      (std::vector<std::string>{"- ni",  "i ni",  "i ni",  "i ni", "i lv", "v lv", "v nue", "ue ni",
                                "i hao", "ao ao", "ao R",  "R",    "ni33", "lo",   "１",    "- ni",
                                "i ni",  "a R",   "- hao", "丂",   "- ba", "a R",  "R"}));
}

TEST_F(Program, WithoutTheOptionTheSameSongsConvertAsBefore) {
  std::vector<std::string> gbk = {"\xd2\xf8", "\xd0\xd0", "Ni3", "\xc4\xe3"};
  const std::vector<std::pair<std::string, std::string>> songs = {
      {"mixed.ust", song_of(mixed_lyrics)},
      {"utf8.ust", song_of({"我", "们", "Ni3"}, "Charset=UTF-8\r\n")},
      {"gbk.ust", song_of(gbk)},
      {"demo.ust", demo_input},
  };
  std::vector<std::string> args;
  for (const auto& [name, song] : songs) {
    write_file(dir_ / name, song);
    args.push_back(name);
  }
  // All songs go through one run, yet each is compared with a conversion of its own. This works
  // for the songs from song_of because their notes leave nothing to be filled in from the file
  // before.
  const run_result r = run(args, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting);
  for (const auto& [name, song] : songs) {
    const std::string output = read_file(dir_ / (name.substr(0, name.size() - 4) + "_VCV.ust"));
    EXPECT_TRUE(output == reference_conversion(song)) << name;
    if (name != "demo.ust") {
      // The tone digit must survive, since only the option reads "Ni3" as "ni".
      EXPECT_NE(output.find("\r\nLyric=Ni3\r\n"), std::string::npos) << name;
    }
  }
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

TEST_F(Program, ASongOfPlainPinyinConvertsAsWithoutTheOption) {
  // The fixed seed gives the same song on every run.
  std::mt19937 random(11);
  std::string song = testing::random_song(random, 300);
  for (std::size_t at = song.find("la1"); at != std::string::npos; at = song.find("la1", at)) {
    // Drops the digit, turning "la1" into "la". With the option "la1" would be read as a syllable,
    // and the output could no longer equal the plain conversion.
    song.erase(at + 2, 1);
  }
  write_file(dir_ / "a.ust", song);
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"--loose-lyrics", "a.ust", "demo.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Its only other lyric is a kana in Shift-JIS, which makes it Japanese.
  EXPECT_EQ(r.out, greeting + "a_VCV.ust: Japanese lyrics, no Hanzi read\n");
  // A demo song of plain pinyin has nothing to report, so the output above names only a_VCV.ust,
  // while both files are still converted.
  EXPECT_TRUE(read_file(dir_ / "a_VCV.ust") == reference_conversion(song));
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

TEST_F(Program, TakesTheOptionInAnyOrderWithAVoicebankAndReportsItFirst) {
  fs::create_directories(dir_ / "bank");
  // The bank lacks "i hao" and "ao R". The first is sung from "- hao" instead; the release has no
  // substitute, so the rest is left unsplit and the song keeps three notes.
  write_file(dir_ / "bank" / "oto.ini", "a.wav=- ni\nb.wav=- hao\n");
  write_file(dir_ / "song.ust", song_of({"Ni3", "hao", "R"}));
  // The pinyin report comes first because the aliases are looked up for lyrics already read: "Ni3"
  // has to become "ni" before "- ni" can be found.
  const std::string report =
      "song_VCV.ust: 1 lyric read as pinyin, 0 not read\n"
      "  Ni3 -> ni\n"
      "song_VCV.ust: 1 lyric sung from another alias, 1 not in the voicebank\n"
      "  i hao -> - hao\n"
      "  ao R (not in the voicebank)\n";
  const std::vector<std::vector<std::string>> orders = {
      {"--loose-lyrics", "--voicebank", "bank", "song.ust"},
      {"--voicebank=bank", "--loose-lyrics", "song.ust"},
      {"--voicebank", "bank", "--loose-lyrics", "--", "song.ust"},
  };
  for (const std::vector<std::string>& args : orders) {
    const run_result r = run(args, "0.8\n");
    EXPECT_EQ(r.status, 0) << args[0] << ' ' << r.err;
    EXPECT_EQ(r.out, greeting + report) << args[0];
    EXPECT_EQ(testing::lyrics_in(read_file(dir_ / "song_VCV.ust")),
              (std::vector<std::string>{"- ni", "- hao", "R"}))
        << args[0];
  }
  // After "--" it is a file name.
  const run_result named = run({"--", "--loose-lyrics"}, "0.8\n");
  EXPECT_EQ(named.out, greeting + "--loose-lyrics is not a ust file.\n");
}

TEST_F(Program, ReportsAFileItCannotReadAndConvertsTheOthersAsARun) {
  // The Length line of one file is remembered into the next, as without it.
  write_file(dir_ / "first.ust", "[#0000]\nLength=240\nLyric=Ni3\n");
  // Without a Length of its own the first note gets the 240 held from first.ust, even with the
  // failed file in between, and the rest is split into 120 + 120. The lyric is not carried over:
  // "hao" starts as "- hao", not "i hao". No intensity was read, so the release gets 100 * 1 =
  // 100.
  write_file(dir_ / "second.ust", "[#0000]\nLyric=Hao3\n[#0001]\nLyric=R\n");
  const run_result r = run({"--loose-lyrics", "first.ust", "missing.ust", "second.ust"}, "1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvetta: cannot read missing.ust: No such file or directory\n");
  EXPECT_EQ(r.out, greeting +
                       "first_VCV.ust: 1 lyric read as pinyin, 0 not read\n  Ni3 -> ni\n"
                       "second_VCV.ust: 1 lyric read as pinyin, 0 not read\n  Hao3 -> hao\n");
  EXPECT_EQ(read_file(dir_ / "second_VCV.ust"),
            "[#0000]\r\nLength=240\r\nLyric=- hao\r\n[#0001]\r\nLength=120\r\nLyric=ao R\r\n"
            "\r\nIntensity=100\r\n[#0000]\r\nLength=120\r\nLyric=R\r\n");
  // The file that could not be read must leave no output of its own.
  EXPECT_EQ(names(),
            (std::set<std::string>{"first.ust", "first_VCV.ust", "second.ust", "second_VCV.ust"}));
}

}  // namespace
}  // namespace kalvetta::program_testing
