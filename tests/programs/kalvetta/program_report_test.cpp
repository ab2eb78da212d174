// Runs of the built program whose reports name lyrics that would not fit a
// line, or that hold escape sequences.
#include <string>
#include <string_view>
#include <vector>

#include "tests/programs/program_fixture.h"

namespace kalvetta::program_testing {
namespace {

// A lyric of 1 MB that starts by turning a terminal's text red.
const std::string huge_lyric = "\x1b[31mRED" + std::string(1 << 20, 'x');

// A song of UTAU's shape whose second note has `lyric`.
std::string song_with(const std::string& lyric) {
  return "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120.00\r\n"
         "[#0000]\r\nLength=480\r\nLyric=ni\r\nNoteNum=60\r\nIntensity=100\r\n"
         "[#0001]\r\nLength=480\r\nLyric=" +
         lyric + "\r\nNoteNum=62\r\nIntensity=90\r\n";
}

// Checks that no line of `out` is as long as 200 bytes or holds an ESC.
void expect_short_plain_lines(const std::string& out) {
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  for (std::string_view line : testing::split_lines(out)) {
    EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
  }
}

TEST_F(Program, ReportsALyricNotReadShortenedAndEscaped) {
  write_file(dir_ / "song.ust", song_with(huge_lyric));
  const run_result r = run({"--loose-lyrics", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting + "song_VCV.ust: 0 lyrics read as pinyin, 1 not read\n  \\x1B[31mRED" +
                       std::string(32, 'x') + "\xE2\x80\xA6 (not read)\n");
  expect_short_plain_lines(r.out);
  // The lyric itself is copied whole.
  EXPECT_NE(read_file(dir_ / "song_VCV.ust").find("Lyric=" + huge_lyric + "\r\n"),
            std::string::npos);
}

TEST_F(Program, ReportsAMissingAliasShortenedAndEscaped) {
  // A bank whose [VOWEL] list sings the lyric, and whose oto.ini lacks it.
  fs::create_directories(dir_ / "bank" / "C4");
  write_file(dir_ / "bank" / "presamp.ini",
             "[VERSION]\r\n1.7\r\n[VOWEL]\r\ni=i=ni,yi," + huge_lyric + "=100\r\n");
  write_file(dir_ / "bank" / "C4" / "oto.ini", "- ni.wav=- ni,20,150,-300,80,30\r\n");
  write_file(dir_ / "song.ust", song_with(huge_lyric));
  const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "song_VCV.ust: 0 lyrics sung from another alias, 1 not in the voicebank\n"
                       "  i \\x1B[31mRED" +
                       std::string(30, 'x') + "\xE2\x80\xA6 (not in the voicebank)\n");
  expect_short_plain_lines(r.out);
}

TEST_F(Program, ReportsAFileNameWithItsControlCharactersEscaped) {
  const std::string name = "a\x1b]0;title\x07.ust";
  write_file(dir_ / name, song_with("\xe5\xa5\xbd"));
  const run_result r = run({"--loose-lyrics", name}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "a\\x1B]0;title\\x07_VCV.ust: 1 lyric read as pinyin, 0 not read\n"
                       "  \xe5\xa5\xbd -> hao\n");
}

}  // namespace
}  // namespace kalvetta::program_testing
