// Runs of the built program with --loose-lyrics, on songs the tests write.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/programs/program_fixture.h"

namespace kalvetta::program_testing {
namespace {

// A song of one note a lyric after `header`, each 480 long with its own
// intensity.
std::string song_of(const std::vector<std::string>& lyrics, std::string_view header = "") {
  std::string song = "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120\r\n";
  song.append(header);
  for (std::size_t i = 0; i < lyrics.size(); ++i) {
    song.append("[#").append(std::to_string(1000 + i)).append("]\r\nLength=480\r\nLyric=");
    song.append(lyrics[i]).append("\r\nNoteNum=60\r\nIntensity=").append(std::to_string(80 + i));
    song.append("\r\n");
  }
  return song;
}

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
  EXPECT_EQ(read_file(dir_ / "song.ust"), song);
}

TEST_F(Program, ReadsAGbkSongAndShowsItsHanziInUtf8) {
  // 银行 目的 音乐 快乐, 行 alone, and 哟 (yo) and 丂 (no reading), in GBK.
  const std::string song =
      song_of({"\xd2\xf8", "\xd0\xd0", "R", "\xc4\xbf", "\xb5\xc4", "R", "\xd2\xf4", "\xc0\xd6",
               "\xbf\xec", "\xc0\xd6", "R", "\xd0\xd0", "R", "\xd3\xb4", "\x81\x40", "ni"});
  write_file(dir_ / "gbk.ust", song);
  const run_result r = run({"--loose-lyrics", "gbk.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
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

// Lyrics in every form, UTF-8 without a Charset line, and twelve distinct
// ones counted, of which the report lists ten.
const std::vector<std::string> mixed_lyrics = {"Ni3", "nǐ",  "NI",  " ni ",    "lü",   "lu:", "nüè",
                                               "你",  "好",  "-",   "R",       "ni33", "lo",  "１",
                                               "ni",  "Ni3", "a R", "\tHao\t", "丂",   "Ba",  "r"};

TEST_F(Program, ReadsASongOfMixedFormsAndListsTenOfItsLyrics) {
  write_file(dir_ / "mixed.ust", song_of(mixed_lyrics));
  const run_result r = run({"--loose-lyrics", "mixed.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "mixed_VCV.ust: 12 lyrics read as pinyin, 4 not read\n"
                       "  Ni3 -> ni\n  nǐ -> ni\n  NI -> ni\n   ni  -> ni\n  lü -> lv\n"
                       "  lu: -> lv\n  nüè -> nue\n  你 -> ni\n  好 -> hao\n"
                       "  ni33 (not read)\n");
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
  const run_result r = run(args, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting);
  for (const auto& [name, song] : songs) {
    const std::string output = read_file(dir_ / (name.substr(0, name.size() - 4) + "_VCV.ust"));
    EXPECT_TRUE(output == reference_conversion(song)) << name;
    if (name != "demo.ust") {
      EXPECT_NE(output.find("\r\nLyric=Ni3\r\n"), std::string::npos) << name;
    }
  }
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

TEST_F(Program, ASongOfPlainPinyinConvertsAsWithoutTheOption) {
  std::mt19937 random(11);
  std::string song = testing::random_song(random, 300);
  for (std::size_t at = song.find("la1"); at != std::string::npos; at = song.find("la1", at)) {
    song.erase(at + 2, 1);
  }
  write_file(dir_ / "a.ust", song);
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"--loose-lyrics", "a.ust", "demo.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Its only other lyric is a kana in Shift-JIS, which makes it Japanese.
  EXPECT_EQ(r.out, greeting + "a_VCV.ust: Japanese lyrics, no Hanzi read\n");
  EXPECT_TRUE(read_file(dir_ / "a_VCV.ust") == reference_conversion(song));
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

TEST_F(Program, TakesTheOptionInAnyOrderWithAVoicebankAndReportsItFirst) {
  fs::create_directories(dir_ / "bank");
  write_file(dir_ / "bank" / "oto.ini", "a.wav=- ni\nb.wav=- hao\n");
  write_file(dir_ / "song.ust", song_of({"Ni3", "hao", "R"}));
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
  EXPECT_EQ(names(),
            (std::set<std::string>{"first.ust", "first_VCV.ust", "second.ust", "second_VCV.ust"}));
}

}  // namespace
}  // namespace kalvetta::program_testing
