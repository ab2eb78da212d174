// Runs of the built program with --voicebank on the notes a bank can sing
// beyond the built-in table: from [REPLACE] lines for any lyric, syllables
// the table lacks, and the breaths and other vowel-less groups of [VOWEL].
#include <string>
#include <vector>

#include "tests/programs/program_fixture.h"
#include "tests/programs/voicebank_fixture.h"

namespace kalvetta::program_testing {
namespace {

struct bank_case {
  const char* what;
  std::string presamp;
  std::vector<std::string> aliases;
  std::vector<std::string> song;
  std::vector<std::string> converted;
  std::string report;  // after the greeting
};

TEST_F(Program, SingsWhatTheBankRecordsBeyondTheTable) {
  const bank_case cases[] = {
      {"a [REPLACE] key that is no syllable",
       "[VOWEL]\r\na=a=a,ma=100\r\n[REPLACE]\r\nin=yin\r\nR=a\r\nma=-\r\n",
       {"- ma", "a yin", "- yin"},
       {"ma", "in", "R"},
       {"- ma", "a yin", "R"},
       "song_VCV.ust: 0 lyrics sung from another alias, 1 not in the voicebank\n"
       "  in R (not in the voicebank)\n"},
      {"a syllable the table lacks, recorded by the bank",
       "",
       {"- ma", "a nou", "- nou", "ou ma"},
       {"ma", "nou", "ma"},
       {"- ma", "a nou", "ou ma"},
       ""},
      {"its vowel as the bank names that of a like syllable",
       "[VOWEL]\r\nou0=ou0=dou,lou=100\r\na=a=ma=100\r\n",
       {"- ma", "a chua", "a den", "en ma", "a sei", "ei ma", "- nou", "ou0 ma"},
       {"ma", "chua", "den", "ma", "sei", "ma", "R", "nou", "ma"},
       {"- ma", "a chua", "a den", "en ma", "a sei", "ei ma", "R", "- nou", "ou0 ma"},
       "song_VCV.ust: 0 lyrics sung from another alias, 1 not in the voicebank\n"
       "  a R (not in the voicebank)\n"},
      {"a spelling the bank does not record is copied",
       "",
       {"- ma", "a ma"},
       {"ma", "nou", "ma"},
       {"- ma", "nou", "- ma"},
       ""},
      {"breaths end the phrase and are not reported",
       "[VOWEL]\r\nnull=null=Ng,bre,bre1,br=30\r\n",
       {"- ni", "- hao", "bre"},
       {"ni", "bre", "hao"},
       {"- ni", "bre", "- hao"},
       ""},
  };
  for (const bank_case& c : cases) {
    const fs::path bank = dir_ / "bank";
    fs::remove_all(bank);
    fs::create_directories(bank);
    if (!c.presamp.empty()) write_file(bank / "presamp.ini", c.presamp);
    write_file(bank / "oto.ini", oto_of(c.aliases));
    write_file(dir_ / "song.ust", song_of(c.song));
    const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(r.out, greeting + c.report) << c.what;
    EXPECT_EQ(testing::lyrics_in(read_file(dir_ / "song_VCV.ust")), c.converted) << c.what;
  }
}

}  // namespace
}  // namespace kalvetta::program_testing
