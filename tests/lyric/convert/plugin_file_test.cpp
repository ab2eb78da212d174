/*
 * Feeds plugin files, as UTAU and OpenUtau write them, to convert_plugin_file and checks the text
 * that comes back. Some tests compare that text directly; others parse it with read_host_file and
 * apply it to the original notes with apply_result, so that they judge the song the editor ends up
 * with. The notes around the selection matter throughout: [#PREV] decides how the selection
 * starts, and a rest in [#NEXT] can take the release of its last note. The last test converts
 * songs in two pieces and compares them with the song converted whole.
 */
#include "lyric/convert/plugin_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs/plugin_host.h"

namespace kalvetta {
namespace {

using namespace std::string_literals;
using testing::host_file;
using testing::host_note;
using lines = std::vector<std::string>;

// The last line gets `end` too, so joined files end with a line break, and names joined with a
// space end with a space.
std::string join(const lines& ls, std::string_view end) {
  std::string text;
  for (const std::string& l : ls) text += l + std::string(end);
  return text;
}

// Each call starts from a fresh vcv_state without a voicebank, so nothing carries over between
// calls but what [#PREV] says. The writer is flushed before the stream is read, so that no
// buffered text is left out.
std::string convert(const std::string& text, double rate = 0.8) {
  vcv_state state;
  state.rate = rate;
  std::ostringstream out;
  line_writer writer(out);
  convert_plugin_file(state, text, writer);
  writer.flush();
  return out.str();
}

// As UTAU writes it: real note indices, "@" keys, Shift-JIS bytes, CR LF.
const lines utau_file{"[#SETTING]",     "Tempo=120.00", "VoiceDir=%VOICE%\x83\x7e\x83\x4e",
                      "Mode2=True",     "[#PREV]",      "Length=480",
                      "Lyric=- ni",     "NoteNum=60",   "Intensity=90",
                      "@alias=- ni",    "[#0012]",      "Length=480",
                      "Lyric=hao",      "NoteNum=62",   "PreUtterance=",
                      "Intensity=80",   "@preuttr=20",  "[#0013]",
                      "Length=480",     "Lyric=R",      "NoteNum=62",
                      "Intensity=100",  "[#0014]",      "Length=240",
                      "Lyric=\x82\xa0", "NoteNum=64",   "[#0015]",
                      "Length=1",       "Lyric=wo",     "[#0016]",
                      "Length=1",       "Lyric=R",      "[#NEXT]",
                      "Length=480",     "Lyric=ma",     "NoteNum=60"};
// The rest [#0013] is split: its release gets 120 of the 480 ticks and the inserted rest the other
// 360. The release's intensity is that of hao scaled, 80 * 0.8 = 64, not the rest's own 100.
// Converted syllables lose their Intensity line but keep the others, "@preuttr" included. The
// lyric in [#0014] is left as it is and ends the phrase, so wo starts a new one. The rest [#0016]
// has length 1, half of which is 0, so there is no room for a release. [#PREV] and [#NEXT] are
// read but not written back.
const lines utau_result{"[#SETTING]",     "Tempo=120.00", "VoiceDir=%VOICE%\x83\x7e\x83\x4e",
                        "Mode2=True",     "[#0012]",      "Length=480",
                        "Lyric=i hao",    "NoteNum=62",   "PreUtterance=",
                        "@preuttr=20",    "[#0013]",      "Length=120",
                        "Lyric=ao R",     "NoteNum=62",   "Intensity=64",
                        "[#INSERT]",      "Length=360",   "Lyric=R",
                        "NoteNum=62",     "[#0014]",      "Length=240",
                        "Lyric=\x82\xa0", "NoteNum=64",   "[#0015]",
                        "Length=1",       "Lyric=- wo",   "[#0016]",
                        "Length=1",       "Lyric=R"};

// As OpenUtau writes it: numbered from [#0000], a rest before the
// selection, LF line ends, a UTF-8 byte-order mark.
const lines openutau_file{"\xEF\xBB\xBF[#SETTING]",
                          "Tempo=120",
                          "Tracks=1",
                          "[#PREV]",
                          "Length=480",
                          "Lyric=R",
                          "NoteNum=60",
                          "[#0000]",
                          "Length=480",
                          "Lyric=ni",
                          "NoteNum=60",
                          "Intensity=100",
                          "[#0001]",
                          "Length=480",
                          "Lyric=-",
                          "NoteNum=60",
                          "[#0002]",
                          "Length=960",
                          "Lyric=R",
                          "NoteNum=60",
                          "[#NEXT]",
                          "Length=480",
                          "Lyric=hao",
                          "NoteNum=62"};
// The byte-order mark stays on the first line. The "-" becomes "i i", repeating the vowel of ni,
// and the phrase goes on through it, so the rest of 960 splits into 120 and 840. The release's 80
// is 100 * 0.8, held from [#0000] because the "-" between them has no Intensity.
const lines openutau_result{"\xEF\xBB\xBF[#SETTING]",
                            "Tempo=120",
                            "Tracks=1",
                            "[#0000]",
                            "Length=480",
                            "Lyric=- ni",
                            "NoteNum=60",
                            "[#0001]",
                            "Length=480",
                            "Lyric=i i",
                            "NoteNum=60",
                            "[#0002]",
                            "Length=120",
                            "Lyric=i R",
                            "NoteNum=60",
                            "Intensity=80",
                            "[#INSERT]",
                            "Length=840",
                            "Lyric=R",
                            "NoteNum=60"};

TEST(PluginFile, ConvertsTheSelectionOfEachEditor) {
  EXPECT_EQ(convert(join(utau_file, "\r\n")), join(utau_result, "\r\n"));
  // Lines come out with CR LF even when the input ends them with LF alone.
  EXPECT_EQ(convert(join(openutau_file, "\n")), join(openutau_result, "\r\n"));
}

TEST(PluginFile, TheHostGetsEveryNoteConvertedAndTheLengthUnchanged) {
  for (const lines* file : {&utau_file, &openutau_file}) {
    const std::string input = join(*file, "\n");
    const host_file before = testing::read_host_file(input);
    const host_file result = testing::read_host_file(convert(input));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(result.lines_without_equals.empty()) << result.lines_without_equals.front();
    EXPECT_FALSE(result.prev.has_value());
    EXPECT_FALSE(result.next.has_value());
    EXPECT_EQ(result.settings, before.settings);
    const std::vector<host_note> applied = testing::apply_result(before.notes, result);
    EXPECT_EQ(testing::total_length(applied), testing::total_length(before.notes));
    // A split rest keeps its own section for the release and adds one [#INSERT] for what is left
    // of it, so the song grows by one note per split. Each of the two files has exactly one rest
    // that is split; the rest of length 1 in utau_file is not.
    std::size_t rests_split = 0;
    for (const host_note& note : result.notes) rests_split += note.header == "[#INSERT]";
    EXPECT_EQ(applied.size(), before.notes.size() + rests_split);
    EXPECT_EQ(rests_split, 1u);
  }
  const host_file utau = testing::read_host_file(convert(join(utau_file, "\r\n")));
  EXPECT_EQ(testing::lyrics(
                testing::apply_result(testing::read_host_file(join(utau_file, "\n")).notes, utau)),
            (lines{"i hao", "ao R", "R", "\x82\xa0", "- wo", "R"}));
}

TEST(PluginFile, TheLyricBeforeTheSelectionDecidesHowItStarts) {
  // What counts is the vowel that the lyric in [#PREV] leaves. "- ni", "a ni" and plain "ni" leave
  // i, and a repeated vowel such as "ie ie" leaves ie. A rest, a release, a lone "-" or a lyric
  // that fits no form, such as "a  ni" with two spaces, leaves nothing to continue from, so hao
  // starts a phrase. No [#PREV] at all acts the same as one with an empty lyric.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "Lyric=- hao"}, {"ni", "Lyric=i hao"},        {"- ni", "Lyric=i hao"},
      {"a ni", "Lyric=i hao"},       {"ang ang", "Lyric=ang hao"}, {"ie xie", "Lyric=ie hao"},
      {"R", "Lyric=- hao"},          {"i R", "Lyric=- hao"},       {"-", "Lyric=- hao"},
      {"ni3", "Lyric=- hao"},        {"x ni", "Lyric=- hao"},      {"a nii", "Lyric=- hao"},
      {"a  ni", "Lyric=- hao"},      {"\x82\xa0", "Lyric=- hao"},  {"", "Lyric=- hao"},
      {"ie ie", "Lyric=ie hao"},     {"a a", "Lyric=a hao"},       {"ie ia", "Lyric=- hao"},
      {"- -", "Lyric=- hao"},        {"i ie", "Lyric=- hao"},
  };
  for (const auto& [prev, lyric] : cases) {
    std::string file = "[#SETTING]\n";
    if (prev) file += "[#PREV]\nLength=480\nLyric=" + *prev + "\n";
    file += "[#0001]\nLength=480\nLyric=hao\n";
    // The line breaks on both sides make the whole line match, not just a part of it.
    EXPECT_NE(convert(file).find("\r\n" + lyric + "\r\n"), std::string::npos)
        << (prev ? *prev : "no [#PREV]");
  }
}

TEST(PluginFile, TheLyricBeforeTheSelectionDecidesWhatADashAndARestBecome) {
  // Two things are read from [#PREV]: the vowel a "-" would repeat, and whether the phrase is
  // still going. After "o R" a "-" becomes "o o", but the phrase stays ended, so the next rest is
  // not split and yi starts with "- yi". After a repeated vowel such as "o o" a rest directly at
  // the start is not released either, yet a "-" or a syllable in between brings the release back.
  // Where a rest is left unsplit, a lower-case "r" is still written as "R".
  const std::pair<std::optional<std::string>, std::pair<lines, lines>> cases[] = {
      {std::nullopt, {{"-", "ni"}, {"-", "- ni"}}},
      {"R", {{"-", "ni"}, {"-", "- ni"}}},
      {"\x82\xa0", {{"-"}, {"-"}}},
      {"o R", {{"-", "R", "yi"}, {"o o", "R", "- yi"}}},
      {"o o", {{"R", "yi"}, {"R", "- yi"}}},
      {"a a", {{"r"}, {"R"}}},
      {"ie ie", {{"R"}, {"R"}}},
      {"o o", {{"-", "R"}, {"o o", "o R", "R"}}},
      {"o o", {{"yi", "R"}, {"o yi", "i R", "R"}}},
      {"wo", {{"R"}, {"o R", "R"}}},
      {"- wo", {{"R"}, {"o R", "R"}}},
      {"a ni", {{"R"}, {"i R", "R"}}},
  };
  for (const auto& [prev, selection] : cases) {
    std::string file = "[#SETTING]\n";
    if (prev) file += "[#PREV]\nLength=480\nLyric=" + *prev + "\n";
    for (std::size_t i = 0; i < selection.first.size(); ++i) {
      // The fixed zeros give a four-digit number only while a case has at most nine notes.
      file += "[#000" + std::to_string(i + 1) + "]\nLength=480\nLyric=" + selection.first[i] + "\n";
    }
    const host_file result = testing::read_host_file(convert(file));
    EXPECT_EQ(testing::lyrics(testing::apply_result(testing::read_host_file(file).notes, result)),
              selection.second)
        << (prev ? *prev : "no [#PREV]") << ", then " << join(selection.first, " ");
  }
}

TEST(PluginFile, ARestAfterTheSelectionIsReleasedInEitherEditor) {
  // Pitch and intensity come from hao, not from the rest in [#NEXT]: NoteNum 62 rather than 64,
  // and 90 * 0.8 = 72.
  const std::string release =
      "[#INSERT]\r\nLength=120\r\nLyric=ao R\r\nNoteNum=62\r\nIntensity=72\r\n";
  const std::string released = release + "[#NEXT]\r\nLength=360\r\n";
  struct example {
    std::string what, head, last, next, added;
  };
  const std::string utau = "[#VERSION]\nUST Version1.20\n[#SETTING]\n";
  const std::string old_utau = "[#SETTING]\nUstVersion=1.2\nTempo=120.00\n";
  const std::string openutau = "[#SETTING]\nTempo=120\nTracks=1\n";
  const std::string hao = "Length=480\nLyric=hao\nNoteNum=62\nIntensity=90\n";
  const std::string rest = "Lyric=R\nNoteNum=64\nIntensity=100\n";
  // A rest of positive length is shortened through a [#NEXT] section: 480 becomes 120 + 360, and
  // 100 becomes 50 + 50. A length of 0 or below is a made-up rest with nothing to shorten, so the
  // release is 120 long and no [#NEXT] is written. A Tempo line moves to the release, which now
  // begins where the rest began; the Label does not. Nothing is added when the rest has no usable
  // length, or when no phrase is being sung at the end of the selection.
  const example examples[] = {
      {"UTAU", utau + "[#0003]\n", hao, "Length=480\n" + rest, released},
      {"UTAU from the first note", utau + "[#0000]\n", hao, "Length=480\n" + rest, released},
      {"UTAU's old format", old_utau + "[#0000]\n", hao, "Length=480\n" + rest, released},
      {"OpenUtau, a rest of its own", openutau + "[#0000]\n", hao, "Length=480\n" + rest, released},
      {"OpenUtau, a made-up rest for the gap", openutau + "[#0000]\n", hao,
       "Length=-1440\nLyric=R\nNoteNum=60\n", release},
      {"a made-up rest of length 0", openutau + "[#0000]\n", hao, "Length=0\n" + rest, release},
      {"a rest of 100", utau + "[#0003]\n", hao, "Length=100\n" + rest,
       "[#INSERT]\r\nLength=50\r\nLyric=ao R\r\nNoteNum=62\r\nIntensity=72\r\n"
       "[#NEXT]\r\nLength=50\r\n"},
      {"a tempo where the rest starts", utau + "[#0003]\n", hao,
       "Length=480\nLyric=R\nNoteNum=64\nTempo=90.00\nLabel=end\n",
       release + "Tempo=90.00\r\n[#NEXT]\r\nLength=360\r\n"},
      {"lower-case rest", utau + "[#0003]\n", hao, "Length=480\nLyric=r\n", released},
      {"a sung note in [#NEXT]", utau + "[#0003]\n", hao, "Length=480\nLyric=ma\n", ""},
      {"a rest of 1", utau + "[#0003]\n", hao, "Length=1\n" + rest, ""},
      {"a rest past 32 bits", utau + "[#0003]\n", hao, "Length=99999999999\n" + rest, ""},
      {"a rest without a Length", utau + "[#0003]\n", hao, rest, ""},
      {"after a rest", utau + "[#0003]\n", "Length=480\nLyric=R\n", "Length=480\n" + rest, ""},
      {"after a lyric of its own", utau + "[#0003]\n", "Length=480\nLyric=\x82\xa0\n",
       "Length=480\n" + rest, ""},
      {"after a -", utau + "[#PREV]\nLyric=hao\nNoteNum=62\nIntensity=90\n[#0003]\n",
       "Length=480\nLyric=-\n", "Length=480\n" + rest, released},
  };
  for (const example& x : examples) {
    const std::string selection = x.head + x.last;
    const std::string result = convert(selection + "[#NEXT]\n" + x.next);
    // Comparing with the same selection without [#NEXT] shows that the rest after it changes
    // nothing inside the selection and only adds sections at the end.
    EXPECT_EQ(result, convert(selection) + x.added) << x.what;
  }
}

// A voicebank of the [VOWEL] lines `vowels`, with `replace` and `end_type`
// as the [REPLACE] and [ENDTYPE] sections, and the aliases `aliases`.
voicebank bank_of(const std::string& vowels, const std::string& replace,
                  const std::string& end_type, const lines& aliases) {
  voicebank bank;
  // The section headers are appended directly after each text, so `vowels`, `replace` and
  // `end_type` must be empty or end with a line break.
  bank.read_presamp("[VOWEL]\n" + vowels + "[REPLACE]\n" + replace + "[ENDTYPE]\n" + end_type);
  std::string oto;
  for (const std::string& alias : aliases) oto += "a.wav=" + alias + ",0\n";
  bank.add_oto(oto);
  return bank;
}

TEST(PluginFile, WithAVoicebankTheNotesAroundTheSelectionAreReadAsInASong) {
  struct example {
    std::string what;
    voicebank bank;
    std::string prev, selected, next;
    lines lyrics;
    std::string report;
  };
  const std::string all = "a=a=a,ba,ma=100\ni=i=ni=100\no=o=wo=100\n";
  const lines aliases{"- ba", "a ni", "o ni", "- ni", "a a", "a_aR", "- wo_soft", "a R"};
  // With a bank, a release is written only if the bank has its alias: "i R" is not in `aliases`,
  // so it is reported as missing and ni stays unreleased, while "a R" is there and gets inserted.
  // [REPLACE] is also read backwards: "- wo_soft" stands for wo and leaves o, giving "o ni". When
  // ba maps to wo_soft as well, the recording could leave a or o, so nothing is taken from it and
  // ni starts a phrase.
  const example examples[] = {
      {"a rest in [#NEXT] whose release the bank lacks",
       bank_of(all, "", "%v% R\n", aliases),
       "",
       "ni",
       "R",
       {"- ni"},
       "1 missing: i R"},
      {"a rest in [#NEXT] released",
       bank_of(all, "", "%v% R\n", aliases),
       "",
       "ba",
       "R",
       {"- ba", "a R"},
       ""},
      {"after a release with two marks",
       bank_of(all, "", "%v%_%v%R\n", aliases),
       "a_aR",
       "-",
       "",
       {"a a"},
       ""},
      {"after a release with two marks, as typed",
       bank_of(all, "", "%v%_%v%R\n", aliases),
       "ba",
       "R",
       "",
       {"a_aR", "R"},
       ""},
      {"after a recording that is no syllable",
       bank_of(all, "wo=wo_soft\n", "", aliases),
       "- wo_soft",
       "ni",
       "",
       {"o ni"},
       ""},
      {"after a recording that is no syllable, alone",
       bank_of(all, "wo=wo_soft\n", "", aliases),
       "wo_soft",
       "ni",
       "",
       {"o ni"},
       ""},
      {"after a recording of lyrics of two vowels",
       bank_of(all, "wo=wo_soft\nba=wo_soft\n", "", aliases),
       "- wo_soft",
       "ni",
       "",
       {"- ni"},
       ""},
  };
  for (const example& x : examples) {
    std::string file = "[#VERSION]\nUST Version1.20\n[#SETTING]\n";
    if (!x.prev.empty()) file += "[#PREV]\nLength=480\nLyric=" + x.prev + "\n";
    file += "[#0003]\nLength=480\nLyric=" + x.selected + "\n";
    if (!x.next.empty()) file += "[#NEXT]\nLength=480\nLyric=" + x.next + "\n";
    vcv_state state;
    // The state holds only a pointer, so the bank must outlive the conversion; it belongs to
    // `examples`. convert() is not used here because the bank has to be set and the report read
    // afterwards.
    state.options.bank = &x.bank;
    std::ostringstream out;
    line_writer writer(out);
    convert_plugin_file(state, file, writer);
    writer.flush();
    const host_file result = testing::read_host_file(out.str());
    EXPECT_EQ(testing::lyrics(testing::apply_result(testing::read_host_file(file).notes, result)),
              x.lyrics)
        << x.what;
    std::string report;
    if (state.report.unmet != 0) report = std::to_string(state.report.unmet) + " missing:";
    for (const auto& [wanted, written] : state.report.listed) report += " " + wanted;
    EXPECT_EQ(report, x.report) << x.what;
  }
}

// The selected rest has neither NoteNum nor Intensity, so the release takes pitch 65 from [#PREV]
// and 50 * 0.8 = 40 from its intensity. The inserted rest stays without a NoteNum line.
TEST(PluginFile, ASplitUsesTheLinesHeldFromBeforeTheSelection) {
  EXPECT_EQ(convert("[#PREV]\nLength=480\nLyric=ba\nNoteNum=65\nIntensity=50\n"
                    "[#0001]\nLength=480\nLyric=R\n"),
            join({"[#0001]", "Length=120", "Lyric=a R", "NoteNum=65", "Intensity=40", "[#INSERT]",
                  "Length=360", "Lyric=R"},
                 "\r\n"));
  // Without [#PREV] nothing is held: intensity 100, and no NoteNum line.
  EXPECT_EQ(convert("[#0001]\nLength=480\nLyric=ba\n[#0002]\nLength=480\nLyric=R\n"),
            join({"[#0001]", "Length=480", "Lyric=- ba", "[#0002]", "Length=120", "Lyric=a R",
                  "Intensity=80", "[#INSERT]", "Length=360", "Lyric=R"},
                 "\r\n"));
}

TEST(PluginFile, FindsSections) {
  // A header has to begin with "[#" at the start of the line, where only a byte-order mark may
  // come before it. The names are matched exactly: "[#PREV] " with a trailing space counts as a
  // note section. std::nullopt means the line is no header at all.
  const std::pair<std::string, std::optional<plugin_section>> cases[] = {
      {"[#VERSION]", plugin_section::settings},
      {"[#SETTING]", plugin_section::settings},
      {"\xEF\xBB\xBF[#SETTING]", plugin_section::settings},
      {"[#PREV]", plugin_section::prev},
      {"[#NEXT]", plugin_section::next},
      {"[#0000]", plugin_section::notes},
      {"[#0123]", plugin_section::notes},
      {"[#TRACKEND]", plugin_section::notes},
      {"[#INSERT]", plugin_section::notes},
      {"[#PREV] ", plugin_section::notes},
      {"Lyric=[#PREV]", std::nullopt},
      {" [#0000]", std::nullopt},
      {"", std::nullopt},
      {"[SETTING]", std::nullopt},
  };
  for (const auto& [line, section] : cases) EXPECT_EQ(section_of(line), section) << line;
  EXPECT_EQ(count_selected_notes(join(utau_file, "\r\n")), 5u);
  EXPECT_EQ(count_selected_notes("[#SETTING]\nTempo=120\n[#PREV]\nLyric=a\n[#NEXT]\nLyric=b"), 0u);
}

// The notes of `notes`, of assorted lengths, pitches and intensities, each
// with the lyric it names.
std::vector<host_note> song_of(const lines& notes) {
  std::vector<host_note> song;
  int pitch = 60;
  for (const std::string& lyric : notes) {
    host_note note;
    // Pitch rises by 3 a note, so the lengths run 120, 480, 360, 240 and then repeat, and no two
    // notes share a pitch or an intensity. A release that took its values from the wrong note
    // would therefore show. The shortest rest, 120, still has room for a split into 60 and 60.
    note.keys = {{"Length", std::to_string(120 * (1 + pitch % 4))},
                 {"Lyric", lyric},
                 {"NoteNum", std::to_string(pitch)},
                 {"Intensity", std::to_string(pitch + 20)}};
    song.push_back(note);
    pitch += 3;
  }
  return song;
}

// The notes of `song` from `first` up to `last` as UTAU hands them over,
// numbered as in the song, with the notes before and after them.
std::string plugin_file(const std::vector<host_note>& song, std::size_t first, std::size_t last) {
  std::string text = "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n";
  const auto section = [&](const std::string& header, const host_note& note) {
    text += header + "\r\n";
    for (const auto& [key, value] : note.keys) text += key + "=" + value + "\r\n";
  };
  if (first > 0) section("[#PREV]", song[first - 1]);
  for (std::size_t i = first; i < last; ++i) {
    const std::string number = std::to_string(i);
    // Pads the number to four digits, so 7 becomes [#0007]. The std::min keeps the unsigned
    // subtraction from wrapping when a number has more than four digits.
    section("[#" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + "]",
            song[i]);
  }
  if (last < song.size()) section("[#NEXT]", song[last]);
  return text;
}

// `song` once UTAU applied what the plugin made of its notes from `first`
// up to `last`, [#NEXT] included.
std::vector<host_note> convert_part(const std::vector<host_note>& song, std::size_t first,
                                    std::size_t last) {
  const std::string text = plugin_file(song, first, last);
  const host_file result = testing::read_host_file(convert(text));
  EXPECT_TRUE(result.lines_without_equals.empty());
  const auto at = [&](std::size_t i) { return song.begin() + static_cast<long>(i); };
  // The result is put together from four parts in song order: the notes before the selection as
  // they were, the applied selection, the note after it as [#NEXT] leaves it, and the untouched
  // remainder. Taking [#NEXT] into account matters for the length, since a release added at the
  // end of the selection takes its ticks from the rest that follows.
  std::vector<host_note> converted(song.begin(), at(first));
  for (const host_note& note :
       testing::apply_result(std::vector<host_note>(at(first), at(last)), result)) {
    converted.push_back(note);
  }
  if (last < song.size()) converted.push_back(testing::apply_next(song[last], result));
  if (last + 1 < song.size()) converted.insert(converted.end(), at(last + 1), song.end());
  return converted;
}

// Each note's lyric, length and pitch, and a release note's intensity.
lines notes_sung(const std::vector<host_note>& notes) {
  lines sung;
  for (const host_note& note : notes) {
    const std::string lyric = note.value("Lyric").value_or("");
    sung.push_back(lyric + " / " + note.value("Length").value_or("") + " / " +
                   note.value("NoteNum").value_or(""));
    // The space in " R" tells a release such as "ao R" from a plain rest "R", which is compared
    // without its intensity.
    if (lyric.ends_with(" R")) sung.back() += " / " + note.value("Intensity").value_or("");
  }
  return sung;
}

TEST(PluginFile, ConvertingPieceByPieceGivesWhatConvertingWholeGives) {
  struct song_case {
    lines notes;
    // The lyrics that the two pieces get where the note before the second
    // cannot tell what converting the song whole gives, by the split.
    std::map<std::size_t, lines> cannot_tell;
  };
  // The second piece knows only the lyric before it, and two kinds of lyric say too little. In "wo
  // R - R yi" split before note 2 it sees "R", which names no vowel, so "-" stays "-" where the
  // whole song gives "o o". In "ba - R - ma" split before note 4 it sees "a a", which does not
  // tell that the phrase had ended at the rest, so ma becomes "a ma" instead of "- ma".
  const song_case songs[] = {
      {{"ni", "hao",   "R", "wo",     "-",        "shi", "R",   "R", "la1", "xue",
        "-",  "sheng", "R", "zhuang", "\x82\xa0", "ai",  "yin", "-", "-",   "R"},
       {}},
      // After a rest, "-" repeats the vowel before it but the phrase stays ended.
      {{"wo", "R", "-", "R", "yi"}, {{2, {"- wo", "o R", "R", "-", "R", "- yi"}}}},
      {{"R", "-", "ni", "R", "-", "-", "R", "hao", "-", "R"},
       {{4, {"R", "-", "- ni", "i R", "R", "-", "-", "R", "- hao", "ao ao", "ao R", "R"}},
        {5,
         {"R", "-", "- ni", "i R", "R", "i i", "i i", "i R", "R", "- hao", "ao ao", "ao R", "R"}}}},
      {{"ba", "-", "R", "-", "ma", "R", "-", "R"},
       {{3, {"- ba", "a a", "a R", "R", "-", "- ma", "a R", "R", "a a", "R"}},
        {4, {"- ba", "a a", "a R", "R", "a a", "a ma", "a R", "R", "a a", "R"}},
        {6, {"- ba", "a a", "a R", "R", "a a", "- ma", "a R", "R", "-", "R"}}}},
  };
  for (const song_case& c : songs) {
    const std::vector<host_note> song = song_of(c.notes);
    const std::string name = join(c.notes, " ");
    const std::vector<host_note> whole = convert_part(song, 0, song.size());
    for (std::size_t half = 1; half < song.size(); ++half) {
      const std::vector<host_note> first = convert_part(song, 0, half);
      // Converting the first piece can insert notes, so the second starts later by as many. With
      // the first song split before note 2, hao is released into the rest after it: 20 notes
      // become 21, and the second piece starts at 2 + 21 - 20 = 3, the shortened rest. The release
      // "ao R" is then its [#PREV], so that rest is not released twice.
      const std::size_t rest = half + first.size() - song.size();
      const std::vector<host_note> pieces = convert_part(first, rest, first.size());
      const auto told = c.cannot_tell.find(half);
      if (told == c.cannot_tell.end()) {
        EXPECT_EQ(notes_sung(pieces), notes_sung(whole)) << name << ", split before note " << half;
      } else {
        EXPECT_EQ(testing::lyrics(pieces), told->second) << name << ", split before note " << half;
      }
      // The length has to hold for each split, even where the lyrics differ from the whole
      // conversion.
      EXPECT_EQ(testing::total_length(pieces), testing::total_length(song))
          << name << ", split before note " << half;
    }
  }
}

}  // namespace
}  // namespace kalvetta
