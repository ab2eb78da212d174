/*
 * Checks the conversion of a plugin file, the text an editor hands over with the selected notes
 * and their neighbours, against exact expected output and against the song the editor would end up
 * with. Text goes through convert, which runs convert_plugin_file on a new state and returns lines
 * ended by CR LF. Some tests read that text back with the host helpers and apply it to the input's
 * notes, so they compare songs and not text. The last test passes the final note of one conversion
 * to the next as its [#PREV].
 */
#include "lyric/plugin_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugin_host.h"

namespace kalvetta {
namespace {

using namespace std::string_literals;
using testing::host_file;
using testing::host_note;
using lines = std::vector<std::string>;

// Puts `end` after the last line too, so the expected texts finish with a line end as the
// converter's output does, and an empty list gives an empty text.
std::string join(const lines& ls, std::string_view end) {
  std::string text;
  for (const std::string& l : ls) text += l + std::string(end);
  return text;
}

// Starts from a new vcv_state on each call, so no held line or lyric passes from one conversion to
// the next. Whatever a test wants remembered has to stand in the text itself, under [#PREV].
std::string convert(const std::string& text, double rate = 0.8) {
  vcv_state state;
  state.rate = rate;
  std::ostringstream out;
  line_writer writer(out);
  convert_plugin_file(state, text, writer);
  // The writer must hand on what it still holds before out.str() copies the stream, or the end of
  // the text could be missing.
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
// [#PREV] and [#NEXT] are left out, though the "- ni" before the selection still turns "hao" into
// "i hao". The rest [#0013] is cut in two: 120 for the release "ao R" and 480 - 120 = 360 for an
// [#INSERT] section. The release takes its intensity from the note before it, 80 * 0.8 = 64, not
// from its own 100. The kana passes unchanged and breaks the chain, so "wo" becomes "- wo". The
// rest of length 1 stays whole.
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
// After the rest in [#PREV] "ni" starts anew as "- ni", and the "-" behind it becomes "i i".
// [#0001] has no Intensity, so the release still uses the 100 of [#0000]: 100 * 0.8 = 80. The rest
// of 960 is shared out as 120 + 840. The byte-order mark stays before the first header.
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
  // The input ends its lines with LF alone, yet CR LF is expected in the output.
  EXPECT_EQ(convert(join(openutau_file, "\n")), join(openutau_result, "\r\n"));
}

TEST(PluginFile, TheHostGetsEveryNoteConvertedAndTheLengthUnchanged) {
  for (const lines* file : {&utau_file, &openutau_file}) {
    const std::string input = join(*file, "\n");
    const host_file before = testing::read_host_file(input);
    const host_file result = testing::read_host_file(convert(input));
    // front() is safe on this line because the message is evaluated only when the check fails, and
    // then the list has an element.
    EXPECT_TRUE(result.lines_without_equals.empty()) << result.lines_without_equals.front();
    EXPECT_FALSE(result.prev.has_value());
    EXPECT_FALSE(result.next.has_value());
    EXPECT_EQ(result.settings, before.settings);
    // Applies the result to the selection as the editor would. A split may only share out the
    // length of a rest, as in 480 = 120 + 360, or the notes behind the selection would move in
    // time.
    const std::vector<host_note> applied = testing::apply_result(before.notes, result);
    EXPECT_EQ(testing::total_length(applied), testing::total_length(before.notes));
    std::size_t rests_split = 0;
    // An [#INSERT] is the second part of a split rest and the only way for the song to gain a
    // note. Each sample has one such rest.
    for (const host_note& note : result.notes) rests_split += note.header == "[#INSERT]";
    EXPECT_EQ(applied.size(), before.notes.size() + rests_split);
    EXPECT_EQ(rests_split, 1u);
  }
  const host_file utau = testing::read_host_file(convert(join(utau_file, "\r\n")));
  EXPECT_EQ(testing::lyrics(
                testing::apply_result(testing::read_host_file(join(utau_file, "\n")).notes, utau)),
            (lines{"i hao", "ao R", "R", "\x82\xa0", "- wo", "R"}));
}

// A lyric before the selection joins on only if it is a plain syllable or a complete VCV lyric
// with one space. In the latter the left half must be "-" or a known ending and the right half a
// syllable, or both halves the same ending: "ie ie" gives "ie hao", but "ie ia" gives "- hao".
// Rests, tone digits, a doubled space, kana and an empty lyric all start anew.
TEST(PluginFile, TheLyricBeforeTheSelectionDecidesHowItStarts) {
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
    // No value leaves the section out, whereas "" writes a [#PREV] with an empty Lyric line; these
    // are two different cases.
    if (prev) file += "[#PREV]\nLength=480\nLyric=" + *prev + "\n";
    file += "[#0001]\nLength=480\nLyric=hao\n";
    EXPECT_NE(convert(file).find("\r\n" + lyric + "\r\n"), std::string::npos)
        << (prev ? *prev : "no [#PREV]");
  }
}

TEST(PluginFile, ASplitUsesTheLinesHeldFromBeforeTheSelection) {
  // The rest has no NoteNum or Intensity of its own, so its release takes both from [#PREV]:
  // NoteNum=65 as it stands, and 50 * 0.8 = 40. The inserted rest gets no NoteNum.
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
  // Names must match exactly: with a space behind it "[#PREV] " counts as a note section, like
  // every other "[#" header here that is not one of the known names. A header must open the line,
  // with at most a byte-order mark before it.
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
  // Only [#0012] to [#0016] count, not the notes before and after the selection.
  EXPECT_EQ(count_selected_notes(join(utau_file, "\r\n")), 5u);
  EXPECT_EQ(count_selected_notes("[#SETTING]\nTempo=120\n[#PREV]\nLyric=a\n[#NEXT]\nLyric=b"), 0u);
}

// A song of `notes` as an editor hands it over, with the notes before and
// after the selection when there are any.
std::string plugin_file(const std::vector<host_note>& notes, const host_note* prev,
                        const host_note* next) {
  std::string text = "[#SETTING]\r\nTempo=120.00\r\n";
  const auto section = [&](const std::string& header, const host_note& note) {
    text += header + "\r\n";
    for (const auto& [key, value] : note.keys) text += key + "=" + value + "\r\n";
  };
  if (prev) section("[#PREV]", *prev);
  for (std::size_t i = 0; i < notes.size(); ++i)
    section("[#" + std::to_string(1000 + i) + "]", notes[i]);
  if (next) section("[#NEXT]", *next);
  return text;
}

// Returns the song as the editor would hold it after the run, split rests included, so the result
// can serve as input or neighbour of another run.
std::vector<host_note> convert_selection(const std::vector<host_note>& notes, const host_note* prev,
                                         const host_note* next) {
  const std::string text = plugin_file(notes, prev, next);
  const host_file result = testing::read_host_file(convert(text));
  EXPECT_TRUE(result.lines_without_equals.empty());
  return testing::apply_result(testing::read_host_file(text).notes, result);
}

TEST(PluginFile, ConvertingPieceByPieceGivesWhatConvertingWholeGives) {
  const char* const song_lyrics[] = {"ni",       "hao", "R",   "wo", "-",     "shi", "R",
                                     "R",        "la1", "xue", "-",  "sheng", "R",   "zhuang",
                                     "\x82\xa0", "ai",  "yin", "-",  "-",     "R"};
  std::vector<host_note> song;
  int pitch = 60;
  for (const char* lyric : song_lyrics) {
    host_note note;
    // Lengths go round 120, 480, 360 and 240 as the pitch rises by 3, so the rests range from 120,
    // the length of a release, to 360.
    note.keys = {{"Length", std::to_string(120 * (1 + pitch % 4))},
                 {"Lyric", lyric},
                 {"NoteNum", std::to_string(pitch)},
                 {"Intensity", std::to_string(pitch + 20)}};
    song.push_back(note);
    pitch += 3;
  }
  const std::vector<host_note> whole = convert_selection(song, nullptr, nullptr);
  // Both pieces keep at least one note, which front() and back() below rely on.
  for (std::size_t half = 1; half < song.size(); ++half) {
    const std::vector<host_note> first(song.begin(), song.begin() + static_cast<long>(half));
    const std::vector<host_note> second(song.begin() + static_cast<long>(half), song.end());
    std::vector<host_note> pieces = convert_selection(first, nullptr, &second.front());
    // This is the converted note, not the one from the song, as an editor would show it on the
    // second run. With the split before note 2 it is "i hao", from which the rest that follows
    // must still become "ao R".
    const host_note before = pieces.back();
    for (const host_note& note : convert_selection(second, &before, nullptr)) {
      pieces.push_back(note);
    }
    EXPECT_EQ(testing::lyrics(pieces), testing::lyrics(whole)) << "split before note " << half;
    EXPECT_EQ(testing::total_length(pieces), testing::total_length(song)) << half;
  }
}

}  // namespace
}  // namespace kalvetta
