// Runs of the built program with --voicebank on the notes a bank can sing
// beyond the built-in table: from [REPLACE] lines for any lyric, syllables
// the table lacks, and the breaths and other vowel-less groups of [VOWEL].
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/programs/plugin_host.h"
#include "tests/programs/program_fixture.h"
#include "tests/programs/voicebank_fixture.h"

namespace kalvetta::program_testing {
namespace {

// Builds small voicebanks and songs in the test's own directory, runs the program on them and
// compares the exit status, the printed report and the lyrics of the converted song. Some tests
// state the expected lyrics outright, one of them from a table of cases; another draws a bank and
// a song at random and works out from the drawn folders what each note must become. The last tests
// do the same for a bank that leads to CVVC output. Bank and song must be on disk before a run,
// and the output is read after it.
struct bank_case {
  const char* what;
  // Text of presamp.ini; when empty, no such file is written and the case runs without one.
  std::string presamp;
  std::vector<std::string> aliases;
  std::vector<std::string> song;
  std::vector<std::string> converted;
  std::string report;  // after the greeting
};

TEST_F(Program, SingsWhatTheBankRecordsBeyondTheTable) {
  // In the first case "in" becomes "yin" through [REPLACE], and after "ma", listed under the vowel
  // a, it is written "a yin", while the entries for "R" and "ma" change nothing. In the third,
  // "nou" is not in the [VOWEL] list but takes the name "ou0" of "dou" and "lou", so the next note
  // is "ou0 ma". In the fourth, "nou" is in neither the table nor the bank: it is copied and
  // breaks the phrase, so "- ma" follows although "a ma" is recorded.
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
    // The cases share one directory, and a case with an empty presamp writes none, so without this
    // the second case would still find the [REPLACE] lines of the first.
    fs::remove_all(bank);
    fs::create_directories(bank);
    if (!c.presamp.empty()) write_file(bank / "presamp.ini", c.presamp);
    write_file(bank / "oto.ini", oto_of(c.aliases));
    write_file(dir_ / "song.ust", song_of(c.song));
    // The second argument is what the program reads from standard input: the volume ratio it asks
    // for.
    const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    // The whole output is compared, so an empty report also checks that nothing was reported.
    EXPECT_EQ(r.out, greeting + c.report) << c.what;
    EXPECT_EQ(testing::lyrics_in(read_file(dir_ / "song_VCV.ust")), c.converted) << c.what;
  }
}

// Twelve aliases are missing, but the report lists ten and sums up the rest; the count in its
// first line still covers all twelve.
TEST_F(Program, SaysHowManyReportLinesItLeftOut) {
  fs::create_directories(dir_ / "bank");
  write_file(dir_ / "bank" / "oto.ini", oto_of({"- a"}));
  // "ba" comes twice but wants "- ba" at the start and "a ba" at the end, so the twelve missing
  // aliases all differ. The last two, "a ha" and "a ba", are those left out.
  const std::vector<std::string> song = {"ba", "pa", "ma", "fa", "da", "ta",
                                         "na", "la", "ga", "ka", "ha", "ba"};
  write_file(dir_ / "song.ust", song_of(song));
  const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "song_VCV.ust: 0 lyrics sung from another alias, 12 not in the voicebank\n"
                       "  - ba (not in the voicebank)\n  a pa (not in the voicebank)\n"
                       "  a ma (not in the voicebank)\n  a fa (not in the voicebank)\n"
                       "  a da (not in the voicebank)\n  a ta (not in the voicebank)\n"
                       "  a na (not in the voicebank)\n  a la (not in the voicebank)\n"
                       "  a ga (not in the voicebank)\n  a ka (not in the voicebank)\n"
                       "  ... and 2 more\n");
}

// The wanted "- ni" is recorded with the suffix of C5 alone. The note is at C4, where the bank has
// just "ni_L", so the plain form must be chosen even though a better one exists at another pitch.
TEST_F(Program, ChecksEachAliasAtTheNotesOwnPitch) {
  fs::create_directories(dir_ / "bank");
  write_file(dir_ / "bank" / "prefix.map", "C5\t\t_H\r\nC4\t\t_L\r\n");
  write_file(dir_ / "bank" / "oto.ini", oto_of({"- ni_H", "ni_H", "ni_L"}));
  // NoteNum 60 is C4, after the Lyric line as UTAU writes it.
  write_file(dir_ / "song.ust", song_of({"ni"}));
  const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting +
                       "song_VCV.ust: 1 lyric sung from another alias, 0 not in the voicebank\n"
                       "  - ni -> ni\n");
  // The lyric is written without the pitch suffix: "ni", not "ni_L".
  EXPECT_EQ(testing::lyrics_in(read_file(dir_ / "song_VCV.ust")), (std::vector<std::string>{"ni"}));
}

// The aliases of each pitch folder of a bank, with that folder's suffix.
struct pitch_folder {
  std::string note;  // as prefix.map names it
  // The same pitch as a song's NoteNum gives it, so it must agree with `note`.
  int notenum;
  std::string suffix;
  // Kept without the suffix, since the test compares them with lyrics, which carry none.
  std::vector<std::string> aliases;
};

// A bank of pitch folders as released ones are laid out: an oto.ini in each,
// suffixes with and without "_", some forms recorded at some pitches only.
std::vector<pitch_folder> make_pitch_bank(const fs::path& dir, std::mt19937& random,
                                          const std::vector<std::string>& forms) {
  std::vector<pitch_folder> folders = {
      {"C4", 60, "_L", {}}, {"G4", 67, "M", {}}, {"C5", 72, "_H", {}}};
  std::string map;
  for (pitch_folder& folder : folders) {
    for (const std::string& form : forms) {
      // Keeps about two forms in three, drawn anew for each folder, so a form can be missing at
      // one pitch and present at another. The draws come from the caller's generator: a change in
      // the number of forms or folders also changes the song drawn afterwards.
      if (random() % 3 != 0) folder.aliases.push_back(form);
    }
    std::vector<std::string> with_suffix;
    for (const std::string& alias : folder.aliases) with_suffix.push_back(alias + folder.suffix);
    fs::create_directories(dir / folder.note);
    write_file(dir / folder.note / "oto.ini", oto_of(with_suffix));
    map += folder.note + "\t\t" + folder.suffix + "\r\n";
  }
  // One map in the bank's root serves the three folders, so it is written once they are all
  // gathered.
  write_file(dir / "prefix.map", map);
  return folders;
}

// Checks a rule rather than fixed lyrics: of the forms a note may take, in order of preference,
// the first one recorded at its own pitch must be written.
TEST_F(Program, EveryAliasWrittenExistsAtItsNotesPitchWhereAnyFormDoes) {
  const std::vector<std::string> syllables = {"ni", "hao", "wo", "ai", "ma"};
  std::vector<std::string> forms;
  for (const std::string& s : syllables) {
    forms.push_back("- " + s);
    forms.push_back(s);
    // These are the vowels that `vowel_of` gives below, so any pair of neighbours in the song has
    // a form that may be recorded. That makes 5 * (2 + 5) = 35 forms.
    for (const char* vowel : {"i", "ao", "o", "ai", "a"})
      forms.push_back(std::string(vowel) + " " + s);
  }
  // The standard fixes the numbers mt19937 yields for a seed, and they are reduced with % instead
  // of a library distribution, so a failure repeats with the same bank and song.
  std::mt19937 random(27);
  // `notes` keeps pointers to these elements, so the vector must stay unchanged until the checks
  // are done.
  const std::vector<pitch_folder> folders = make_pitch_bank(dir_ / "bank", random, forms);
  const std::map<std::string, std::string> vowel_of = {
      {"ni", "i"}, {"hao", "ao"}, {"wo", "o"}, {"ai", "ai"}, {"ma", "a"}};
  std::string song = "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n";
  // Each sung note's pitch folder and forms, the wanted one first.
  std::vector<std::pair<const pitch_folder*, std::vector<std::string>>> notes;
  // The vowel the last sung note ended on; empty at the start and after a rest, where a phrase
  // begins.
  std::string vowel;
  for (int i = 0; i < 300; ++i) {
    const pitch_folder& folder = folders[random() % folders.size()];
    const std::string lyric = random() % 6 == 0 ? "R" : syllables[random() % syllables.size()];
    song += "[#" + std::to_string(1000 + i) + "]\r\nLength=480\r\nLyric=" + lyric +
            "\r\nNoteNum=" + std::to_string(folder.notenum) + "\r\nIntensity=100\r\n";
    if (lyric == "R") {
      // A rest keeps a place in the list, so that index i means the same note here and in the
      // output.
      notes.push_back({nullptr, {}});
      vowel.clear();
      continue;
    }
    std::vector<std::string> note_forms;
    // The order of these pushes is the order of preference: "hao" after "ni" wants "i hao", then
    // "- hao", then "hao".
    if (!vowel.empty()) note_forms.push_back(vowel + " " + lyric);
    note_forms.push_back("- " + lyric);
    note_forms.push_back(lyric);
    notes.push_back({&folder, note_forms});
    // The vowel comes from the lyric, whichever form ends up being written for it.
    vowel = vowel_of.at(lyric);
  }
  write_file(dir_ / "song.ust", song);
  const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const testing::host_file out = testing::read_host_file(read_file(dir_ / "song_VCV.ust"));
  // Stops the test before output notes are looked up by index. The sizes agree because the bank
  // records no release alias such as "a R", so no note is added before a rest.
  ASSERT_EQ(out.notes.size(), notes.size());
  std::size_t at_own_pitch = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const pitch_folder* folder = notes[i].first;
    const std::vector<std::string>& note_forms = notes[i].second;
    if (folder == nullptr) continue;
    const auto here = std::find_if(note_forms.begin(), note_forms.end(), [&](const std::string& f) {
      return std::find(folder->aliases.begin(), folder->aliases.end(), f) != folder->aliases.end();
    });
    // With no form at this pitch, the rule says nothing about what is written.
    if (here == note_forms.end()) continue;
    ++at_own_pitch;
    EXPECT_EQ(out.notes[i].value("Lyric"), *here) << "note " << i << " at " << folder->note;
  }
  // Keeps the test from passing with hardly anything compared: at least 151 of the 300 notes must
  // have been checked.
  EXPECT_GT(at_own_pitch, notes.size() / 2);
}

// The VC aliases of the bank are enough to choose CVVC; no option asks for it in the first run.
TEST_F(Program, WritesCvvcForACvvcBank) {
  make_cvvc_bank(dir_ / "bank");
  write_file(dir_ / "song.ust", song_of({"ba", "ma", "ni", "bai", "R"}));
  const run_result r = run({"--voicebank", "bank", "song.ust"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting + "song_CVVC.ust: CVVC, as the voicebank records VC aliases\n");
  EXPECT_FALSE(fs::exists(dir_ / "song_VCV.ust"));
  const std::string output = read_file(dir_ / "song_CVVC.ust");
  // At 120 BPM, "ma_C4" (70 ms) gives its VC note 67 ticks, "ni_C4" 86.
  EXPECT_EQ(testing::lyrics_in(output),
            (std::vector<std::string>{"- ba", "a m", "ma", "a n", "ni", "i b", "ba", "a R", "R"}));
  // The VC note is cut from the end of the note before it: 413 + 67 = 480. At 120 BPM 480 ticks
  // last 500 ms, so 70 ms are 67.2 ticks, written as 67.
  EXPECT_NE(output.find("Length=413\r\nLyric=- ba\r\nNoteNum=60\r\n[#0000]\r\nLength=67\r\n"
                        "Lyric=a m\r\nNoteNum=60\r\n[#1001]"),
            std::string::npos)
      << output;

  // --vcv writes VCV for the same bank, and --cvvc needs a bank.
  const run_result vcv = run({"--voicebank", "bank", "--vcv", "song.ust"}, "0.8\n");
  EXPECT_EQ(vcv.status, 0) << vcv.err;
  // The first run was seen to leave no such file, so this one comes from --vcv.
  EXPECT_TRUE(fs::exists(dir_ / "song_VCV.ust"));
  const run_result alone = run({"--cvvc", "song.ust"}, "0.8\n");
  EXPECT_EQ(alone.status, 2);
  // The options are refused before even the greeting is printed.
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(alone.err,
            "kalvetta: --cvvc needs a voicebank: kalvetta --voicebank DIR --cvvc FILE...\n");
}

// The converted song already holds its VC and release notes; a second pass must recognise them
// instead of adding more or shortening notes again.
TEST_F(Program, ACvvcConvertedSongConvertsToItselfAgain) {
  make_cvvc_bank(dir_ / "bank");
  write_file(dir_ / "song.ust", song_of({"ba", "ma", "ni", "bai", "R", "ma"}));
  ASSERT_EQ(run({"--voicebank", "bank", "song.ust"}, "0.8\n").status, 0);
  // Read before the rename below takes the file away from this name.
  const std::string once = read_file(dir_ / "song_CVVC.ust");
  // The output is named after the input, so the new name keeps the second result apart from the
  // first.
  fs::rename(dir_ / "song_CVVC.ust", dir_ / "again.ust");
  ASSERT_EQ(run({"--voicebank", "bank", "--cvvc", "again.ust"}, "0.8\n").status, 0);
  const testing::host_file first = testing::read_host_file(once);
  const testing::host_file second = testing::read_host_file(read_file(dir_ / "again_CVVC.ust"));
  EXPECT_EQ(testing::lyrics(second.notes), testing::lyrics(first.notes));
  EXPECT_EQ(testing::total_length(second.notes), testing::total_length(first.notes));
  // Added notes take their time from their neighbours, so the six notes of 480 ticks still sum to
  // 2880.
  EXPECT_EQ(testing::total_length(first.notes), 6 * 480);
}

}  // namespace
}  // namespace kalvetta::program_testing
