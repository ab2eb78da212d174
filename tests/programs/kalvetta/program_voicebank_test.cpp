// Runs of the built program with --voicebank, on voicebanks the tests make.
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lyric/syllables/syllable_table.h"
#include "tests/programs/program_fixture.h"
#include "tests/programs/voicebank_fixture.h"

namespace kalvetta::program_testing {
namespace {

// A bank whose presamp.ini lists the built-in table and whose oto.ini has
// every alias the built-in conversion can write.
void make_built_in_bank(const fs::path& dir) {
  // s0 and s1 run in parallel: s1[i] is the vowel that syllable s0[i] ends on.
  const syllable_table& table = fill_table();
  // Many syllables share a vowel; the set keeps one of each, so a vowel gets a single [VOWEL]
  // line.
  std::set<std::string> vowels(table.s1.begin(), table.s1.end());
  std::string presamp = "[VERSION]\n1.7\n[VOWEL]\n";
  for (const std::string& vowel : vowels) {
    // Builds lines of the form a=a=a,ba,=100, where the vowel has the same name in both fields.
    // Each syllable brings its own comma, so the list ends in one.
    presamp.append(vowel).append("=").append(vowel).append("=");
    for (std::size_t i = 0; i < table_size; ++i) {
      if (table.s1[i] == vowel) presamp.append(table.s0[i]).append(",");
    }
    presamp += "=100\n";
  }
  // %v% stands for the vowel, so the release after a is "a R", the same spelling as the aliases
  // added below.
  presamp += "[ENDTYPE]\n%v% R\n";
  const auto alias = [](std::string_view before, std::string_view sung) {
    return std::string(before).append(" ").append(sung);
  };
  std::vector<std::string> aliases;
  // For each vowel: its release, the vowel held on, as a "-" lyric sings it, and the step from it
  // to each syllable. The loop after this one adds the phrase starts, such as "- ba".
  for (const std::string& vowel : vowels) {
    aliases.push_back(alias(vowel, "R"));
    aliases.push_back(alias(vowel, vowel));
    for (const std::string_view s : table.s0) aliases.push_back(alias(vowel, s));
  }
  for (const std::string_view s : table.s0) aliases.push_back(alias("-", s));
  fs::create_directories(dir / "sub");
  write_file(dir / "presamp.ini", presamp);
  // Split over two folders, as banks of several pitches are.
  const auto half = aliases.begin() + static_cast<std::ptrdiff_t>(aliases.size() / 2);
  // The second half starts where the first ends, so no alias is lost or doubled. Neither folder is
  // complete alone: the program has to read the subfolder too.
  write_file(dir / "oto.ini", oto_of({aliases.begin(), half}));
  write_file(dir / "sub" / "oto.ini", oto_of({half, aliases.end()}));
}

// A bank that says just what the built-in table says must change nothing, so the song is converted
// with and without it and the results are compared byte for byte.
TEST_F(Program, ABankOfTheBuiltInTableConvertsAsWithoutOne) {
  make_built_in_bank(dir_ / "bank");
  std::mt19937 random(5);
  const std::string song = testing::random_song(random, 400);
  write_file(dir_ / "a.ust", song);
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"--voicebank", "bank", "a.ust", "demo.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Nothing but the greeting: a single alias not found in the bank would add a report.
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(r.err, "");
  // Must be read here, because the run without a bank writes to the same name.
  const std::string with_bank = read_file(dir_ / "a_VCV.ust");
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
  const run_result plain = run({"a.ust"}, "0.8\n");
  EXPECT_EQ(plain.status, 0);
  // Compared inside EXPECT_TRUE, so a failure does not print two songs of 400 notes.
  EXPECT_TRUE(with_bank == read_file(dir_ / "a_VCV.ust"));
}

// A bank of fourteen vowels that merges finals, sings some syllables from
// another recording and names its release notes its own way.
const std::string merged_presamp =
    "[VOWEL]\r\n"
    "a=a=a,ba,ma=100\r\n"
    "ei=ei=ai,bai,ei=100\r\n"
    "en=en=an,ban,yan=100\r\n"
    "eng=eng=ang,dang,ying=100\r\n"
    "i=i=ni,yi=100\r\n"
    "i0=i0=zi,ci,si=100\r\n"
    "ou=ou=ao,hao,dao,ou=100\r\n"
    "[REPLACE]\r\n"
    "dang=dao\r\n"
    "[ENDTYPE]\r\n"
    "%v%_R\r\n";

// The bank's names win over the table's. "hao" ends on "ou" here, so its release is "ou_R". "dang"
// is sung as "dao" through [REPLACE] but keeps the vowel of its own lyric, "eng", so the next note
// is "eng zi" and not "ou zi".
TEST_F(Program, FollowsTheVowelsReplacementsAndReleaseOfTheBank) {
  fs::create_directories(dir_ / "bank");
  write_file(dir_ / "bank" / "presamp.ini", merged_presamp);
  // "- zi" is left out, so the "zi" after the second rest falls back to the plain form and gives
  // the one line of the report.
  write_file(dir_ / "bank" / "oto.ini", oto_of({"- ni", "i hao", "ou_R", "- dao", "eng zi", "i0_R",
                                                "zi", "i0 ban", "en yan", "en en", "en_R"}));
  write_file(dir_ / "song.ust",
             song_of({"ni", "hao", "R", "dang", "zi", "R", "zi", "ban", "yan", "-", "R"}));
  // Gives the bank in the joined form of the option, where other tests use two arguments.
  const run_result r = run({"--voicebank=bank", "song.ust"}, "0.5\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "song_VCV.ust: 1 lyric sung from another alias, 0 not in the "
                       "voicebank\n  - zi -> zi\n");
  const std::string output = read_file(dir_ / "song_VCV.ust");
  // Each of the three rests gets a release note before it, so 11 notes become 14. The "-" holds
  // the vowel of "yan" and is written "en en".
  EXPECT_EQ(testing::lyrics_in(output),
            (std::vector<std::string>{"- ni", "i hao", "ou_R", "R", "- dao", "eng zi", "i0_R", "R",
                                      "zi", "i0 ban", "en yan", "en en", "en_R", "R"}));
  // The release note of the first rest: half the rest at most 120 long,
  // with the intensity of "hao" (81) times 0.5.
  EXPECT_NE(output.find("Length=120\r\nLyric=ou_R\r\nNoteNum=60\r\nIntensity=40\r\n[#0000]\r\n"
                        "Length=360\r\nLyric=R\r\n"),
            std::string::npos)
      << output;
}

// A missing form is replaced by the next one recorded: "i hao" by "- hao", "ou zi" by "zi". Where
// no form exists, as for "ma", the wanted alias is written all the same and reported. A release
// that is missing counts too, but its rest is left whole.
TEST_F(Program, ReportsWhatTheBankLacksAndSingsTheNextForm) {
  fs::create_directories(dir_ / "bank" / "low" / "deeper");
  write_file(dir_ / "bank" / "presamp.ini", merged_presamp);
  // "- hao" from a file name, with no alias of its own, two folders down.
  write_file(dir_ / "bank" / "low" / "deeper" / "oto.ini",
             "- hao.wav=,0,100,0,0,0\nno alias line\n");
  write_file(dir_ / "bank" / "oto.ini", oto_of({"- ni", "ou ou", "zi"}));
  write_file(dir_ / "song.ust", song_of({"ni", "hao", "-", "zi", "R", "ma", "ma", "lo", "R"}));
  // "--" ends the options, so what follows is taken as a file name.
  const run_result r = run({"--voicebank", "bank", "--", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "song_VCV.ust: 2 lyrics sung from another alias, 3 not in the voicebank\n"
                       "  i hao -> - hao\n"
                       "  ou zi -> zi\n"
                       "  i0_R (not in the voicebank)\n"
                       "  - ma (not in the voicebank)\n"
                       "  a ma (not in the voicebank)\n");
  // "ou ou" exists; the rest after "zi" stays a plain rest; unlisted "lo"
  // ends the phrase, so its rest is no release either.
  EXPECT_EQ(
      testing::lyrics_in(read_file(dir_ / "song_VCV.ust")),
      (std::vector<std::string>{"- ni", "- hao", "ou ou", "zi", "R", "- ma", "a ma", "lo", "R"}));
}

TEST_F(Program, WithoutPresampTheTableServesAndPrefixMapSuffixesCount) {
  fs::create_directories(dir_ / "bank");
  write_file(dir_ / "bank" / "oto.ini", oto_of({"- ni_C4", "i hao_C4", "ao R_D4", "- wo"}));
  write_file(dir_ / "bank" / "prefix.map", "C4\t\t_C4\nD4\t\t_D4\nE4\t\nbroken line\n");
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"--voicebank", "bank", "demo.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

// `text` with every CR LF written as CR alone, as some editors save.
std::string with_cr_ends(std::string text) {
  // Removes one LF in each pass and keeps the CR: "a\r\nb" becomes "a\rb".
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at + 1, 1);
  }
  return text;
}

// A reader that split at LF alone would see each of these files as one long line and lose its
// sections, aliases and suffixes.
TEST_F(Program, ReadsPresampOtoAndPrefixMapWhoseLinesEndInCrAlone) {
  fs::create_directories(dir_ / "bank");
  write_file(dir_ / "bank" / "presamp.ini", with_cr_ends(merged_presamp));
  write_file(dir_ / "bank" / "oto.ini",
             with_cr_ends(oto_of({"- ni_C4", "i hao_C4", "ou_R_C4", "- dao_C4", "eng hao_C4"})));
  // The C4 line stands between two others, so it is found only if the CRs on both sides of it end
  // a line.
  write_file(dir_ / "bank" / "prefix.map", "C1\t\t_C1\rC4\t\t_C4\rB7\t\t_B7\r");
  write_file(dir_ / "song.ust", song_of({"ni", "hao", "R", "dang", "hao", "R"}));
  const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Every alias found with the suffix of C4: nothing to report.
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(
      testing::lyrics_in(read_file(dir_ / "song_VCV.ust")),
      (std::vector<std::string>{"- ni", "i hao", "ou_R", "R", "- dao", "eng hao", "ou_R", "R"}));
}

// The aliases carry the suffix of the very last line of the map, so they are matched only if all
// of it was read.
TEST_F(Program, LoadsABankWithAPrefixMapOfAHundredThousandLines) {
  fs::create_directories(dir_ / "bank");
  write_file(dir_ / "bank" / "oto.ini", oto_of({"- ni_99999", "i hao_99999", "ao R_99999"}));
  std::string map;
  for (int i = 0; i < 100000; ++i) {
    // Even numbers go to C4 and odd ones to A#3, each with a suffix of its own; the last, _99999,
    // falls to A#3.
    map.append(i % 2 == 0 ? "C4" : "A#3").append("\t\t_").append(std::to_string(i)).append("\r\n");
  }
  write_file(dir_ / "bank" / "prefix.map", map);
  write_file(dir_ / "demo.ust", demo_input);
  // Only a guard against a load that never ends.
  const run_result r = run({"--voicebank", "bank", "demo.ust"}, "0.8\n", [] { alarm(600); });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

// The refusals cover a missing folder, one with no oto.ini in it or below it, a plain file, an
// empty name and an option with no value.
TEST_F(Program, RefusesABankItCannotUseAndConvertsNothing) {
  fs::create_directories(dir_ / "empty" / "sub");
  // A presamp.ini alone, without any oto.ini, does not make a folder a voicebank.
  write_file(dir_ / "empty" / "sub" / "presamp.ini", merged_presamp);
  write_file(dir_ / "file", "x");
  write_file(dir_ / "demo.ust", demo_input);
  const std::vector<std::vector<std::string>> refused = {
      {"--voicebank", "missing", "demo.ust"},
      {"--voicebank=empty", "demo.ust"},
      {"--voicebank", "file", "demo.ust"},
      {"--voicebank="},
      {"--voicebank"},
  };
  for (const std::vector<std::string>& args : refused) {
    const run_result r = run(args, "0.8\n");
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    // The message must be one line: its first newline is also its last character. With an empty
    // message both sides of that comparison would be npos, but starts_with has already failed
    // then.
    EXPECT_TRUE(r.err.starts_with("kalvetta: ") && r.err.find('\n') == r.err.size() - 1) << r.err;
  }
  // No output file may have appeared beside the song.
  EXPECT_EQ(names(), (std::set<std::string>{"demo.ust", "empty", "file"}));
}

}  // namespace
}  // namespace kalvetta::program_testing
