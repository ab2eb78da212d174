// CVVC lyrics for a bank laid out as CVVC banks are: presamp.ini with
// [CONSONANT], [REPLACE] and [ALIAS], and the CV and VC aliases of two
// pitch folders, each with its suffix in prefix.map.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lyric/convert/plugin_file.h"
#include "lyric/convert/vcv_converter.h"
#include "tests/programs/plugin_host.h"

namespace kalvetta {
namespace {

using lines = std::vector<std::string>;

// Presamp of a CVVC bank: VC aliases "V C", replacements, [ALIAS] in both
// of the forms banks write.
const std::string presamp =
    "[VERSION]\r\n1.7\r\n"
    "[VOWEL]\r\na=a=a,ba,ta,ma,bai,sha=100\r\ni=i=i,ni,ti,li=100\r\nao=ao=ao,hao=100\r\n"
    "ai=ai=ai=100\r\n"
    "[CONSONANT]\r\nb=ba,bai=0\r\nt=ta,ti=0\r\nm=ma=0\r\nn=ni=0\r\nh=hao=0\r\nsh=sha=1=1\r\n"
    "l=li=1\r\n"
    "[REPLACE]\r\nbai=ba\r\n"
    "[ALIAS]\r\nVC=%v%%vcpad%%c%\r\nCV,%CV%\r\nBEGINING_CV=- %CV%\r\n";

// An oto.ini line: preutterance `pre` milliseconds.
std::string oto_line(const std::string& alias, int pre) {
  return alias + ".wav=" + alias + ",10,60,-200," + std::to_string(pre) + ",20\r\n";
}

// The aliases of one pitch folder, each with `suffix`.
std::string oto_of(const std::string& suffix, int base) {
  std::string oto;
  for (const char* cv : {"ba", "ta", "ma", "ni", "ti", "hao", "sha", "li", "ai", "- ba", "- ta",
                         "- ni", "- hao", "a ai", "ao R", "a R", "i R"}) {
    oto += oto_line(std::string(cv) + suffix, base + 10 * static_cast<int>(std::string(cv).size()));
  }
  for (const char* vc : {"a t", "a n", "i h", "a m", "a b", "i b", "ao t", "a sh", "a l"}) {
    oto += oto_line(std::string(vc) + suffix, 40);
  }
  return oto;
}

voicebank cvvc_bank() {
  voicebank bank;
  bank.read_presamp(presamp);
  bank.add_oto(oto_of("_L", 70));
  bank.add_oto(oto_of("_H", 90));
  bank.read_prefix_map("C4\t\t_L\r\nD4\t\t_L\r\nC5\t\t_H\r\n");
  return bank;
}

std::string song_of(const lines& lyrics, const std::vector<int>& notenums, int length = 480,
                    std::size_t first_number = 0) {
  std::string song = "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120.00\r\n";
  for (std::size_t i = 0; i < lyrics.size(); ++i) {
    std::string number = std::to_string(first_number + i);
    song += "[#" + std::string(4 - number.size(), '0') + number +
            "]\r\nLength=" + std::to_string(length) + "\r\nLyric=" + lyrics[i] +
            "\r\nNoteNum=" + std::to_string(notenums[i % notenums.size()]) +
            "\r\nIntensity=100\r\n";
  }
  return song + "[#TRACKEND]\r\n";
}

struct converted {
  std::string text;
  note_report report;
};

converted convert_cvvc(const voicebank& bank, const std::string& song) {
  vcv_state state;
  state.rate = 0.8;
  state.options.bank = &bank;
  state.options.cvvc = true;
  vcv_state by_line = state;
  stream_converter converter(64);
  convert_result result{};
  const std::string text = testing::convert_whole(converter, state, song, result, 7);
  EXPECT_EQ(result, convert_result::ok);
  EXPECT_EQ(testing::convert_line_by_line(by_line, song), text);
  return {text, state.report};
}

// Each note's lyric and length, as "lyric/length".
lines notes_of(const std::string& text) {
  lines notes;
  for (const testing::host_note& note : testing::read_host_file(text).notes) {
    if (!note.value("Lyric")) continue;
    notes.push_back(*note.value("Lyric") + "/" + note.value("Length").value_or(""));
  }
  return notes;
}

TEST(Cvvc, CarvesAVcNoteBeforeEachNoteThatStartsWithAConsonant) {
  const voicebank bank = cvvc_bank();
  EXPECT_TRUE(bank.records_more_vc_than_vcv());
  const std::string song = song_of({"ba", "ta", "ni", "hao", "ai", "bai", "R"}, {60});
  const converted c = convert_cvvc(bank, song);
  // At 120 BPM a tick is 1/0.96 ms: the VC note before "ta" lasts as long
  // as the preutterance of "ta_L" (70 + 20 ms), 86 ticks.
  // "ao ai", which the bank lacks, is sung as "ai", and "ai b" for "bai"
  // (sung from "ba") is missing, so "ai" keeps its length.
  EXPECT_EQ(notes_of(c.text), (lines{"- ba/394", "a t/86", "ta/394", "a n/86", "ni/384", "i h/96",
                                     "hao/480", "ai/480", "ba/480", "a R/120", "R/360"}));
  EXPECT_EQ(c.report.changed, 1u);
  EXPECT_EQ(c.report.unmet, 1u);
  EXPECT_EQ(testing::total_length(testing::read_host_file(c.text).notes),
            testing::total_length(testing::read_host_file(song).notes));
  // Converted again, it stays as it is.
  EXPECT_EQ(notes_of(convert_cvvc(bank, c.text).text), notes_of(c.text));
}

TEST(Cvvc, TakesTheCvAndVcAtEachNotesPitchAndTempo) {
  const voicebank bank = cvvc_bank();
  // "ta" at C5 sings "ta_H" (90 + 20 ms); at 60 BPM a tick is twice as
  // long; the VC note "a t" is sung at the pitch of the note before.
  std::string song = song_of({"ba", "ta"}, {60, 72});
  song.replace(song.find("Tempo=120.00"), 12, "Tempo=60.00");
  const converted c = convert_cvvc(bank, song);
  EXPECT_EQ(notes_of(c.text), (lines{"- ba/427", "a t/53", "ta/480"}));
  EXPECT_NE(c.text.find("[#0000]\r\nLength=53\r\nLyric=a t\r\nNoteNum=60\r\n[#0001]"),
            std::string::npos)
      << c.text;
}

TEST(Cvvc, AConsonantOfItsOwnLengthAndShortNotes) {
  const voicebank bank = cvvc_bank();
  // "sh" has a fourth field of 1: the VC lasts as its own alias's
  // preutterance, 40 ms; "l" has none, so it lasts as "li"'s. A note of 100
  // gives a VC of at most 50, one of 1 gives none.
  const converted c = convert_cvvc(bank, song_of({"ma", "sha", "li"}, {60}));
  EXPECT_EQ(notes_of(c.text), (lines{"ma/442", "a sh/38", "sha/394", "a l/86", "li/480"}));
  const converted short_notes = convert_cvvc(bank, song_of({"ba", "ta", "ni"}, {60}, 100));
  EXPECT_EQ(notes_of(short_notes.text), (lines{"- ba/50", "a t/50", "ta/50", "a n/50", "ni/100"}));
  const converted tiny = convert_cvvc(bank, song_of({"ba", "ta"}, {60}, 1));
  EXPECT_EQ(notes_of(tiny.text), (lines{"- ba/1", "ta/1"}));
}

TEST(Cvvc, AMissingVcIsReportedAndTheNoteKeepsItsLength) {
  const voicebank bank = cvvc_bank();
  const converted c = convert_cvvc(bank, song_of({"ni", "ma"}, {60}));
  EXPECT_EQ(notes_of(c.text), (lines{"- ni/480", "ma/480"}));
  EXPECT_EQ(c.report.unmet, 1u);
  ASSERT_EQ(c.report.listed.size(), 1u);
  EXPECT_EQ(c.report.listed[0].first, "i m");
}

std::string convert_plugin(const voicebank& bank, const std::string& text) {
  vcv_state state;
  state.rate = 0.8;
  state.options.bank = &bank;
  state.options.cvvc = true;
  std::ostringstream out;
  line_writer writer(out);
  convert_plugin_file(state, text, writer);
  writer.flush();
  return out.str();
}

TEST(Cvvc, APluginSelectionGetsTheNotesOfTheWholeSong) {
  const voicebank bank = cvvc_bank();
  const std::string file =
      "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
      "[#PREV]\r\nLength=480\r\nLyric=ba\r\nNoteNum=60\r\n"
      "[#0012]\r\nLength=480\r\nLyric=ta\r\nNoteNum=60\r\n"
      "[#0013]\r\nLength=480\r\nLyric=ni\r\nNoteNum=60\r\n"
      "[#NEXT]\r\nLength=480\r\nLyric=hao\r\nNoteNum=60\r\n";
  const std::string result = convert_plugin(bank, file);
  const testing::host_file applied = testing::read_host_file(result);
  EXPECT_FALSE(applied.next.has_value());
  EXPECT_EQ(notes_of(result), (lines{"ta/394", "a n/86", "ni/384", "i h/96"}));
  EXPECT_EQ(
      testing::total_length(testing::apply_result(testing::read_host_file(file).notes, applied)),
      960);
}

// The notes of `text` from its section `from` on (counting sections of
// notes only), as "lyric/length".
lines notes_from(const std::vector<testing::host_note>& notes) {
  lines out;
  for (const testing::host_note& note : notes) {
    out.push_back(note.value("Lyric").value_or("") + "/" + note.value("Length").value_or(""));
  }
  return out;
}

// A selection of a random song, handed over as UTAU hands it and applied
// as UTAU applies it, [#NEXT] included, gets the notes that converting the
// whole song gives those notes: their CVs, the VC notes carved from them
// (also before a sung [#NEXT]) and the release into a rest after them.
TEST(Cvvc, ARandomSelectionGetsWhatTheWholeSongGets) {
  const voicebank bank = cvvc_bank();
  std::mt19937 random(28);
  const lines syllables = {"ba", "ta", "ni", "hao", "ai", "ma", "li", "sha"};
  for (int round = 0; round < 200; ++round) {
    lines lyrics;
    const std::size_t size = 3 + random() % 10;
    for (std::size_t i = 0; i < size; ++i) {
      const bool rest = i > 0 && lyrics.back() != "R" && random() % 4 == 0;
      lyrics.push_back(rest ? "R" : syllables[random() % syllables.size()]);
    }
    // Numbered from 1, so that a note's own section is never a [#0000].
    const std::string song = song_of(lyrics, {60, 72}, 480, 1);
    const std::vector<testing::host_note> notes = testing::read_host_file(song).notes;
    // Converted whole, each note's sections: its own, and the VC note or
    // the rest that remains after a release.
    const std::vector<testing::host_note> whole =
        testing::read_host_file(convert_cvvc(bank, song).text).notes;
    std::vector<std::size_t> starts;  // where each note's sections begin in `whole`
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (whole[i].header != "[#0000]") starts.push_back(i);
    }
    ASSERT_EQ(starts.size(), notes.size());  // [#TRACKEND] too
    // A selection that starts the song, or follows a sung note.
    std::size_t first = random() % lyrics.size();
    if (first > 0 && lyrics[first - 1] == "R") first = 0;
    const std::size_t last = first + 1 + random() % (lyrics.size() - first);
    std::string file = "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n";
    const auto section = [&](const std::string& header, const testing::host_note& note) {
      file += header + "\r\n";
      for (const auto& [key, value] : note.keys) file += key + "=" + value + "\r\n";
    };
    if (first > 0) section("[#PREV]", notes[first - 1]);
    for (std::size_t i = first; i < last; ++i) section(notes[i].header, notes[i]);
    if (last < lyrics.size()) section("[#NEXT]", notes[last]);
    const testing::host_file result = testing::read_host_file(convert_plugin(bank, file));
    std::vector<testing::host_note> applied = testing::apply_result(
        std::vector<testing::host_note>(notes.begin() + static_cast<long>(first),
                                        notes.begin() + static_cast<long>(last)),
        result);
    // The whole song's sections of the selected notes, and of a rest after
    // them, which UTAU applies [#NEXT] to.
    std::size_t end = starts[last];
    if (last < lyrics.size() && lyrics[last] == "R") {
      applied.push_back(testing::apply_next(notes[last], result));
      end = starts[last + 1];
    }
    const std::vector<testing::host_note> expected(whole.begin() + static_cast<long>(starts[first]),
                                                   whole.begin() + static_cast<long>(end));
    std::ostringstream what;
    what << "round " << round << ", notes " << first << " to " << last << " of";
    for (const std::string& l : lyrics) what << ' ' << l;
    EXPECT_EQ(notes_from(applied), notes_from(expected)) << what.str();
  }
}

// Banks of other shapes: a [VCVPAD] section, an [ENDTYPE] with a pad, a CV
// recorded only at another pitch; and notes of other shapes.
TEST(Cvvc, PadsOtherPitchesAndOddNotes) {
  voicebank padded;
  padded.read_presamp(
      "[VOWEL]\r\na=a=a,ba,ma=100\r\n[CONSONANT]\r\nb=ba=1\r\nm=ma=1\r\n"
      "[ALIAS]\r\nBEGINING_CV=-%VCVPAD%%CV%\r\n[VCVPAD]\r\n_\r\n[VCPAD]\r\n \r\n"
      "[ENDTYPE]\r\n%v%%VCPAD%R\r\n");
  padded.add_oto(oto_line("-_ba", 100) + oto_line("ba", 100) + oto_line("ma", 70) +
                 oto_line("a m", 40) + oto_line("a R", 40));
  EXPECT_EQ(notes_of(convert_cvvc(padded, song_of({"ba", "ma", "R"}, {60})).text),
            (lines{"-_ba/413", "a m/67", "ma/480", "a R/120", "R/360"}));

  // "ma" only at G4 (suffix _H), sung at C4: the VC lasts as long as the
  // recording that is sung, 150 ms.
  voicebank pitched;
  pitched.read_presamp("[VOWEL]\r\na=a=a,ba,ma=100\r\n[CONSONANT]\r\nb=ba=1\r\nm=ma=1\r\n");
  pitched.add_oto(oto_line("- ba", 100) + oto_line("a m", 40) + oto_line("ma_H", 150));
  pitched.read_prefix_map("C4\t\t\r\nG4\t\t_H\r\n");
  EXPECT_EQ(notes_of(convert_cvvc(pitched, song_of({"ba", "ma"}, {60})).text),
            (lines{"- ba/336", "a m/144", "ma/480"}));
  // A CV the bank lacks at every pitch tells no length: no VC note.
  voicebank lacking;
  lacking.read_presamp("[VOWEL]\r\na=a=a,ba,ma=100\r\n[CONSONANT]\r\nb=ba=1\r\nm=ma=1\r\n");
  lacking.add_oto(oto_line("- ba", 100) + oto_line("a m", 40));
  EXPECT_EQ(notes_of(convert_cvvc(lacking, song_of({"ba", "ma"}, {60})).text),
            (lines{"- ba/480", "ma/480"}));

  const voicebank bank = cvvc_bank();
  // Two Lyric lines in one note keep both, each with its Length.
  std::string two = song_of({"ba", "ni"}, {60});
  two.replace(two.find("[#0001]\r\n"), 9, "");
  const converted both = convert_cvvc(bank, two);
  EXPECT_EQ(testing::lyrics_in(both.text), (lines{"- ba", "ni"}));
  EXPECT_NE(both.text.find("Length=480\r\nLyric=- ba\r\nNoteNum=60\r\nLength=480\r\nLyric=ni"),
            std::string::npos)
      << both.text;
  // A Length past 32 bits is not carved from.
  std::string huge = song_of({"ba", "ta"}, {60});
  huge.replace(huge.find("Length=480"), 10, "Length=99999999999");
  EXPECT_NE(convert_cvvc(bank, huge).text.find("Length=99999999999\r\nLyric=- ba"),
            std::string::npos);
}

}  // namespace
}  // namespace kalvetta
