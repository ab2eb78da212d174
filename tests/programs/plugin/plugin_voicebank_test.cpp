// Runs of the built kalvetta-plugin with the voicebank that the editor's
// file names, or that its settings file names instead.
#include <set>
#include <string>
#include <vector>

#include "tests/programs/plugin_fixture.h"
#include "tests/programs/voicebank_fixture.h"

namespace kalvetta::program_testing {
namespace {

// A bank of merged finals: "zi" sings into "i0", "hao" into "ou", and
// release notes are "V_R".
void make_bank(const fs::path& dir) {
  // The aliases lie one folder down, so they are found only if subfolders are searched, while
  // presamp.ini is at the top. "i hao" is there beside "i0 hao" so that reading "zi" as plain "i"
  // would also find an alias and show up as a wrong lyric. "i zi" is left out on purpose, to be
  // reported as missing.
  fs::create_directories(dir / "C4");
  write_file(dir / "presamp.ini",
             "[VOWEL]\r\ni0=i0=zi,ci,si=100\r\nou=ou=hao,ao=100\r\ni=i=ni=100\r\n"
             "[ENDTYPE]\r\n%v%_R\r\n");
  write_file(dir / "C4" / "oto.ini",
             "a.wav=i0 hao,0\r\nb.wav=ou_R,0\r\nc.wav=- ni,0\r\nd.wav=i hao,0\r\n");
}

// A UTAU plugin file whose [#SETTING] names the voicebank `voice_dir`; the
// note before the selection is "zi".
std::string utau_file_for(const std::string& voice_dir) {
  // Exercises each rule of the bank once: "hao" after "zi" gives "i0 hao", the rest splits into
  // "ou_R" and "R", "ni" after it gives "- ni", and "zi" after "ni" gives the absent "i zi". The
  // sung [#NEXT] leaves no gap, so no release follows.
  return "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\nVoiceDir=" + voice_dir +
         "\r\n[#PREV]\r\nLength=480\r\nLyric=zi\r\nNoteNum=60\r\nIntensity=90\r\n"
         "[#0012]\r\nLength=480\r\nLyric=hao\r\nNoteNum=62\r\nIntensity=80\r\n"
         "[#0013]\r\nLength=480\r\nLyric=R\r\nNoteNum=62\r\n"
         "[#0014]\r\nLength=480\r\nLyric=ni\r\nNoteNum=64\r\nIntensity=100\r\n"
         "[#0015]\r\nLength=480\r\nLyric=zi\r\nNoteNum=64\r\nIntensity=100\r\n"
         "[#NEXT]\r\nLength=480\r\nLyric=a\r\nNoteNum=64\r\n";
}

// Each way must lead to the same bank and so to the same output. The last names a bank in the file
// that does not exist, which shows that the settings file takes precedence.
TEST_F(Plugin, ConvertsForTheVoicebankTheFileNames) {
  make_bank(dir_ / "voice" / "merged");
  make_bank(dir_ / "elsewhere" / "bank");
  struct way {
    const char* what;
    std::string voice_dir;
    std::string settings;
  };
  const way ways[] = {
      {"a full path", (dir_ / "elsewhere" / "bank").string(), ""},
      {"in UTAU's voice folder", "%VOICE%merged", ""},
      {"named by the settings file", "%VOICE%nothing",
       "voicebank=" + (dir_ / "voice" / "merged").string()},
  };
  for (const way& w : ways) {
    const std::string file = utau_file_for(w.voice_dir);
    // The previous turn converted this file in place, so it is written anew for each way.
    write_file(dir_ / "a.tmp", file);
    const run_result r = run_plugin({"a.tmp"}, "0.8\n", w.settings);
    EXPECT_EQ(r.status, 0) << w.what << r.err;
    // "i zi" is the one missing alias. It is listed and still written as the lyric, and the run
    // counts as a success.
    EXPECT_EQ(r.out, greeting +
                         "a.tmp: 0 lyrics sung from another alias, 1 not in the "
                         "voicebank\n  i zi (not in the voicebank)\n")
        << w.what;
    EXPECT_EQ(apply(file, read_file(dir_ / "a.tmp")),
              (std::vector<std::string>{"i0 hao", "ou_R", "R", "- ni", "i zi"}))
        << w.what;
  }
}

TEST_F(Plugin, ReadsASettingsFileAndABankWhoseLinesEndInCrAlone) {
  const fs::path bank = dir_ / "elsewhere" / "bank";
  make_bank(bank);
  for (const fs::path& name : {fs::path("presamp.ini"), fs::path("C4") / "oto.ini"}) {
    std::string text = read_file(bank / name);
    // make_bank() ends its lines in CR LF, so removing each LF leaves CR alone. A reader that
    // splits at LF only would see each file as one line.
    std::erase(text, '\n');
    write_file(bank / name, text);
  }
  const std::string file = utau_file_for("%VOICE%nothing");
  write_file(dir_ / "a.tmp", file);
  const run_result r =
      run_plugin({"a.tmp"}, "", "; kalvetta-plugin\rratio=0.5\rvoicebank=" + bank.string() + "\r");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Using the ratio 0.5 from " +
                       (dir_ / ".run" / "bin" / "kalvetta-plugin.ini").string() +
                       ".\na.tmp: 0 lyrics sung from another alias, 1 not in the voicebank\n"
                       "  i zi (not in the voicebank)\n");
  const std::string result = read_file(dir_ / "a.tmp");
  // The release after "hao" has 80 times 0.5, which is 40, so the ratio was read from its own line
  // between the comment and the bank's path.
  EXPECT_NE(result.find("\r\nIntensity=40\r\n"), std::string::npos) << result;
  EXPECT_EQ(apply(file, result), (std::vector<std::string>{"i0 hao", "ou_R", "R", "- ni", "i zi"}));
}

// The same relative path leads to a bank beside the settings file and to another in the working
// folder. The second has "other" as its sole alias, so picking it would change the counts reported
// and the lyrics.
TEST_F(Plugin, FindsARelativeVoicebankOfTheSettingsFileBesideThatFile) {
  const std::string program = plugin("voicebank=banks/merged\r\n");
  make_bank(dir_ / ".run" / "bin" / "banks" / "merged");
  // The editor's working folder holds a bank of the same name, of no alias.
  fs::create_directories(dir_ / "banks" / "merged");
  write_file(dir_ / "banks" / "merged" / "oto.ini", "x.wav=other,0\r\n");
  const std::string file = utau_file_for("%VOICE%nothing");
  write_file(dir_ / "a.tmp", file);
  const run_result r = run({"a.tmp"}, "0.8\n", {}, program);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "a.tmp: 0 lyrics sung from another alias, 1 not in the "
                       "voicebank\n  i zi (not in the voicebank)\n");
  EXPECT_EQ(apply(file, read_file(dir_ / "a.tmp")),
            (std::vector<std::string>{"i0 hao", "ou_R", "R", "- ni", "i zi"}));
}

TEST_F(Plugin, UsesTheBuiltInSyllablesWhenTheVoicebankIsOffOrMissing) {
  make_bank(dir_ / "voice" / "merged");
  const std::string file = utau_file_for("%VOICE%merged");
  // Without the bank, "zi" ends in "iz" instead of "i0", and the release is "ao R" instead of
  // "ou_R". The first two lyrics therefore tell whether the bank was used.
  const std::vector<std::string> built_in{"iz hao", "ao R", "R", "- ni", "i zi"};

  write_file(dir_ / "a.tmp", file);
  // The bank exists here, so the setting alone keeps it out. Key and value are accepted in other
  // capitals and with spaces. As this is the user's choice, no line about a missing voicebank is
  // printed, unlike in the second run.
  const run_result off = run_plugin({"a.tmp"}, "0.8\n", "Voicebank = OFF\r\n");
  EXPECT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(off.out, greeting);
  EXPECT_EQ(apply(file, read_file(dir_ / "a.tmp")), built_in);

  const std::string nowhere = utau_file_for("%VOICE%gone");
  write_file(dir_ / "a.tmp", nowhere);
  const run_result missing = run_plugin({"a.tmp"}, "0.8\n");
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.out, greeting + missing_voicebank_line("gone"));
  EXPECT_EQ(apply(nowhere, read_file(dir_ / "a.tmp")), built_in);
  EXPECT_EQ(names(), (std::set<std::string>{"a.tmp", "voice"}));
}

}  // namespace
// Each VC note is cut from the end of the note before it, so the total length stays the same: 480
// - 67 is 413 and 480 - 86 is 394. A quarter of 480 ticks lasts 500 ms at 120 BPM, or 0.96 ticks
// per ms, so 70 ms is 67.2 ticks and 90 ms is 86.4, both rounded down.
TEST_F(Plugin, WritesCvvcForTheCvvcBankTheFileNames) {
  make_cvvc_bank(dir_ / "voice" / "cvvc", "");
  const std::string file =
      "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
      "VoiceDir=%VOICE%cvvc\r\n"
      "[#PREV]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\n"
      "[#0012]\r\nLength=480\r\nLyric=ba\r\nNoteNum=60\r\nIntensity=80\r\n"
      "[#0013]\r\nLength=480\r\nLyric=ma\r\nNoteNum=60\r\nIntensity=80\r\n"
      "[#NEXT]\r\nLength=480\r\nLyric=ni\r\nNoteNum=60\r\n";
  write_file(dir_ / "a.tmp", file);
  const run_result r = run_plugin({"a.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting + "a.tmp: CVVC, as the voicebank records VC aliases\n");
  // A VC note before each consonant, [#NEXT]'s too, as an [#INSERT]: at
  // 120 BPM, "ma" (70 ms) gives 67 ticks, "ni" (90 ms) 86.
  const std::string result = read_file(dir_ / "a.tmp");
  // [#NEXT] is absent because its consonant takes time from "ma" and not from [#NEXT] itself. The
  // inserts have no intensity, as the ratio is not applied to VC notes here.
  EXPECT_EQ(result,
            "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
            "VoiceDir=%VOICE%cvvc\r\n"
            "[#0012]\r\nLength=413\r\nLyric=- ba\r\nNoteNum=60\r\n"
            "[#INSERT]\r\nLength=67\r\nLyric=a m\r\nNoteNum=60\r\n"
            "[#0013]\r\nLength=394\r\nLyric=ma\r\nNoteNum=60\r\n"
            "[#INSERT]\r\nLength=86\r\nLyric=a n\r\nNoteNum=60\r\n");
  EXPECT_EQ(apply(file, result), (std::vector<std::string>{"- ba", "a m", "ma", "a n"}));

  write_file(dir_ / "a.tmp", file);
  // The setting form=vcv overrules what the bank would suggest. No VC notes are inserted, so the
  // two selected notes stay two.
  const run_result vcv = run_plugin({"a.tmp"}, "", "ratio=0.8\nform=vcv\n");
  EXPECT_EQ(vcv.status, 0) << vcv.err;
  EXPECT_EQ(apply(file, read_file(dir_ / "a.tmp")), (std::vector<std::string>{"- ba", "ma"}));
}

}  // namespace kalvetta::program_testing
