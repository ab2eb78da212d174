// Runs of the built kalvetta-plugin on lyrics typed as singers type them,
// which it reads loosely unless its settings file says lyrics=strict.
#include <string>
#include <vector>

#include "tests/programs/plugin_fixture.h"

namespace kalvetta::program_testing {
namespace {

// OpenUtau's file in UTF-8: the note before the selection is 你, the
// selection 好, a rest and 银行 (yin hang, not yin xing).
const std::string openutau_hanzi =
    "\xEF\xBB\xBF[#SETTING]\nTempo=120\n"
    "[#PREV]\nLength=480\nLyric=\xe4\xbd\xa0\nNoteNum=60\nIntensity=90\n"
    "[#0000]\nLength=480\nLyric=\xe5\xa5\xbd\nNoteNum=62\nIntensity=80\n"
    "[#0001]\nLength=480\nLyric=R\nNoteNum=62\n"
    "[#0002]\nLength=480\nLyric=\xe9\x93\xb6\nNoteNum=64\nIntensity=100\n"
    "[#0003]\nLength=480\nLyric=\xe8\xa1\x8c\nNoteNum=64\nIntensity=100\n"
    "[#NEXT]\nLength=480\nLyric=Ni3\nNoteNum=64\n";

// UTAU's file in GBK, with capitals and a tone digit among the Hanzi.
const std::string utau_gbk =
    "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
    "[#PREV]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\n"
    "[#0012]\r\nLength=480\r\nLyric=\xb3\xa4\r\nNoteNum=62\r\nIntensity=80\r\n"
    "[#0013]\r\nLength=480\r\nLyric=\xb4\xf3\r\nNoteNum=62\r\nIntensity=80\r\n"
    "[#0014]\r\nLength=480\r\nLyric=Ni3\r\nNoteNum=64\r\nIntensity=100\r\n"
    "[#NEXT]\r\nLength=480\r\nLyric=a\r\nNoteNum=64\r\n";

// Readings depend on the neighbouring notes: the second Hanzi of the bank word is read "hang"
// after "yin". The notes around the selection count as well. In the first file the [#PREV] note
// ends on i, which gives "i hao" for the first selected note.
TEST_F(Plugin, ReadsHanziAndOtherFormsLooselyByDefault) {
  write_file(dir_ / "temp.tmp", openutau_hanzi);
  const run_result r = run_plugin({"temp.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The three lyrics counted are those of the selection; the [#PREV] and [#NEXT] notes are not
  // listed, though "Ni3" is not plain pinyin either.
  EXPECT_EQ(r.out, greeting +
                       "temp.tmp: 3 lyrics read as pinyin, 0 not read\n"
                       "  \xe5\xa5\xbd -> hao\n  \xe9\x93\xb6 -> yin\n  \xe8\xa1\x8c -> hang\n");
  // Four selected notes come back as five, because the rest gets the release "ao R" before it.
  EXPECT_EQ(apply(openutau_hanzi, read_file(dir_ / "temp.tmp")),
            (std::vector<std::string>{"i hao", "ao R", "R", "- yin", "in hang"}));

  write_file(dir_ / "utau.tmp", utau_gbk);
  const run_result gbk = run_plugin({"utau.tmp"}, "0.8\n");
  EXPECT_EQ(gbk.status, 0) << gbk.err;
  // The report is in UTF-8 although the file is in GBK: the bytes B3 A4 are printed as E9 95 BF.
  // Here "Ni3" lies in the selection, so it is listed.
  EXPECT_EQ(gbk.out, greeting +
                         "utau.tmp: 3 lyrics read as pinyin, 0 not read\n"
                         "  \xe9\x95\xbf -> zhang\n  \xe5\xa4\xa7 -> da\n  Ni3 -> ni\n");
  EXPECT_EQ(apply(utau_gbk, read_file(dir_ / "utau.tmp")),
            (std::vector<std::string>{"- zhang", "ang da", "a ni"}));
}

// The ratio stands in the settings, so the empty input is enough. Hanzi are no syllables when read
// strictly: they are copied, and the rest after the first one gets no release note.
TEST_F(Plugin, LeavesLyricsAsTypedWithStrictLyrics) {
  write_file(dir_ / "temp.tmp", openutau_hanzi);
  const run_result r = run_plugin({"temp.tmp"}, "", "ratio=0.8\nlyrics=strict\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("read as pinyin"), std::string::npos) << r.out;
  EXPECT_EQ(apply(openutau_hanzi, read_file(dir_ / "temp.tmp")),
            (std::vector<std::string>{"\xe5\xa5\xbd", "R", "\xe9\x93\xb6", "\xe8\xa1\x8c"}));
}

// OpenUtau writes the plugin's file in the encoding its plugin.txt names,
// and reads the result back in it; in UTF-8, with a byte-order mark.
TEST_F(Plugin, OpenUtauHandsOverHanziAndAVoicebankInTheEncodingOfPluginTxt) {
  for (const char* shipped : {"plugin/native/plugin.txt", "plugin/windows/plugin.txt"}) {
    const std::string entry = read_file(fs::path(KALVETTA_SOURCE_DIR) / shipped);
    // The leading newline makes the entry match only at the start of a line.
    EXPECT_NE(entry.find("\nencoding=utf-8"), std::string::npos) << shipped;
  }
  // The folder's name is itself in Hanzi, so the path in VoiceDir leads to the bank only if its
  // bytes are kept as UTF-8.
  const fs::path bank = dir_ / "voice" / "\xe4\xb8\xad\xe6\x96\x87\xe9\x9f\xb3\xe6\xba\x90";
  fs::create_directories(bank);
  // Holds the three aliases the result needs, the release included, so the report has no line
  // about missing ones.
  write_file(bank / "oto.ini", "ni.wav=- ni,0\r\nhao.wav=i hao,0\r\nr.wav=ao R,0\r\n");
  const std::string file =
      "\xEF\xBB\xBF[#SETTING]\nTempo=120\nTracks=1\nProject=/home/singer/song.ustx\n"
      "VoiceDir=" +
      bank.string() +
      "\nCacheDir=/home/singer/cache\nMode2=True\n"
      "[#0000]\nLength=480\nLyric=\xe4\xbd\xa0\nNoteNum=60\nIntensity=100\n"
      "[#0001]\nLength=480\nLyric=\xe5\xa5\xbd\nNoteNum=60\nIntensity=100\n"
      "[#NEXT]\nLength=-960\nLyric=R\nNoteNum=60\n";
  write_file(dir_ / "temp.tmp", file);
  const run_result r = run_plugin({"temp.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "temp.tmp: 2 lyrics read as pinyin, 0 not read\n"
                       "  \xe4\xbd\xa0 -> ni\n  \xe5\xa5\xbd -> hao\n");
  const std::string result = read_file(dir_ / "temp.tmp");
  // The byte-order mark is kept, while the line ends become CR LF although the file came with LF
  // alone.
  EXPECT_TRUE(result.starts_with("\xEF\xBB\xBF[#SETTING]\r\n")) << result;
  // The rest lies after the selection, in [#NEXT], yet the last selected note still gets its
  // release: two notes become three.
  EXPECT_EQ(apply(file, result), (std::vector<std::string>{"- ni", "i hao", "ao R"}));
}

// Readings must be matched to notes and not to Lyric lines. If the stray line were counted, each
// note would get the reading of its neighbour.
TEST_F(Plugin, ALyricLineAmongTheSettingsShiftsNoReading) {
  // A stray Lyric line in [#SETTING] is copied, not converted.
  std::string stray = utau_gbk;
  // 14 is the length of the line replaced, its CR LF included.
  stray.replace(stray.find("Tempo=120.00\r\n"), 14, "Tempo=120.00\r\nLyric=x\r\n");
  write_file(dir_ / "utau.tmp", stray);
  const run_result r = run_plugin({"utau.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The same report as without the stray line: "x" is neither read nor counted as unread.
  EXPECT_EQ(r.out, greeting +
                       "utau.tmp: 3 lyrics read as pinyin, 0 not read\n"
                       "  \xe9\x95\xbf -> zhang\n  \xe5\xa4\xa7 -> da\n  Ni3 -> ni\n");
  const std::string result = read_file(dir_ / "utau.tmp");
  EXPECT_NE(result.find("[#SETTING]\r\nTempo=120.00\r\nLyric=x\r\n"), std::string::npos) << result;
  EXPECT_EQ(apply(stray, result), (std::vector<std::string>{"- zhang", "ang da", "a ni"}));
}

// A lyric that cannot be read is shown in the report in a form fit for a terminal but written back
// to the file whole.
TEST_F(Plugin, ReportsALongLyricShortenedAndEscaped) {
  // An escape sequence that would colour a terminal, then 1048576 letters.
  const std::string lyric = "\x1b[31m" + std::string(1 << 20, 'x');
  const std::string file =
      "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
      "[#PREV]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\n"
      "[#0012]\r\nLength=480\r\nLyric=" +
      lyric + "\r\nNoteNum=62\r\nIntensity=80\r\n";
  write_file(dir_ / "utau.tmp", file);
  const run_result r = run_plugin({"utau.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The escape character is printed as \x1B. The lyric is cut after 40 characters, 5 of the
  // sequence and 35 letters, and an ellipsis marks the cut.
  EXPECT_EQ(r.out, greeting + "utau.tmp: 0 lyrics read as pinyin, 1 not read\n  \\x1B[31m" +
                       std::string(35, 'x') + "\xE2\x80\xA6 (not read)\n");
  // The file keeps the full lyric with its real escape character; shortening and escaping are for
  // the report alone.
  EXPECT_EQ(apply(file, read_file(dir_ / "utau.tmp")), (std::vector<std::string>{lyric}));
}

}  // namespace
}  // namespace kalvetta::program_testing
