// Random selections of random songs, handed over as UTAU and OpenUtau hand
// them to a plugin and applied as each applies the result, against the
// song converted whole.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lyric/convert/plugin_file.h"
#include "tests/programs/plugin_host.h"

namespace kalvetta {
namespace {

using testing::host_file;
using testing::host_note;
using testing::placed_note;

host_note note_of(const std::string& lyric, long length, int notenum, int intensity) {
  host_note note;
  note.keys = {{"Length", std::to_string(length)},
               {"Lyric", lyric},
               {"NoteNum", std::to_string(notenum)},
               {"Intensity", std::to_string(intensity)}};
  return note;
}

bool is_rest(const host_note& note) { return note.value("Lyric") == "R"; }

// A song of syllables, "-" and rests of 240 ticks or more, that starts and
// ends with a syllable, and has no "-" right after a rest.
std::vector<host_note> random_song(std::mt19937& random) {
  static const std::vector<std::string> syllables = {"ni",  "hao",   "wo", "shi", "ma",
                                                     "xue", "sheng", "ai", "yin"};
  const long lengths[] = {240, 480, 960};
  std::vector<host_note> song;
  const std::size_t size = 3 + random() % 14;
  for (std::size_t i = 0; i < size; ++i) {
    const auto pick = random() % 10;
    std::string lyric = syllables[random() % syllables.size()];
    if (i > 0 && i + 1 < size && pick < 3 && !is_rest(song.back())) lyric = "R";
    if (i > 0 && pick == 3 && !is_rest(song.back())) lyric = "-";
    song.push_back(note_of(lyric, lengths[random() % 3], 55 + static_cast<int>(random() % 20),
                           50 + static_cast<int>(random() % 50)));
  }
  return song;
}

std::string section_text(const std::string& header, const host_note& note, const char* end) {
  std::string text = header + end;
  for (const auto& [key, value] : note.keys) text += key + "=" + value + end;
  return text;
}

std::string numbered(std::size_t i) {
  std::string number = std::to_string(i);
  return "[#" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + "]";
}

std::string convert_plugin(const std::string& text) {
  vcv_state state;
  state.rate = 0.8;
  std::ostringstream out;
  line_writer writer(out);
  convert_plugin_file(state, text, writer);
  writer.flush();
  return out.str();
}

// `song` converted whole, as kalvetta converts a song file.
std::vector<host_note> converted_song(const std::vector<host_note>& song) {
  std::string text = "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n";
  for (std::size_t i = 0; i < song.size(); ++i) text += section_text(numbered(i), song[i], "\r\n");
  stream_converter converter;
  vcv_state state;
  state.rate = 0.8;
  convert_result result{};
  return testing::read_host_file(testing::convert_whole(converter, state, text, result)).notes;
}

// Where each note starts.
std::vector<long> positions(const std::vector<host_note>& notes) {
  std::vector<long> at;
  long position = 0;
  for (const host_note& note : notes) {
    at.push_back(position);
    position += testing::length_of(note);
  }
  at.push_back(position);
  return at;
}

// The notes of `song` from `first` up to `last` as UTAU hands them over:
// numbered by their place in the song, in the new format or the old.
std::string utau_file(const std::vector<host_note>& song, std::size_t first, std::size_t last,
                      bool old_format) {
  std::string text = old_format ? "[#SETTING]\r\nUstVersion=1.2\r\nTempo=120.00\r\n"
                                : "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n";
  if (first > 0) text += section_text("[#PREV]", song[first - 1], "\r\n");
  for (std::size_t i = first; i < last; ++i) text += section_text(numbered(i), song[i], "\r\n");
  if (last < song.size()) text += section_text("[#NEXT]", song[last], "\r\n");
  return text;
}

// The same notes as OpenUtau hands them over: its rests are gaps, written
// as made-up rests numbered like notes inside the selection, and after it
// as a rest whose Length is the negative of the selection's end.
std::string openutau_file(const std::vector<host_note>& song, std::size_t first, std::size_t last) {
  std::string text =
      "\xEF\xBB\xBF[#SETTING]\nTempo=120\nTracks=1\nProject=song.ustx\n"
      "VoiceDir=/home/singer/voice/bank\nCacheDir=/home/singer/cache\n"
      "Mode2=True\n";
  const auto made_up_rest = [](long length) { return note_of("R", length, 60, 100); };
  if (first > 0) {
    const host_note& before = song[first - 1];
    text += section_text("[#PREV]",
                         is_rest(before) ? made_up_rest(testing::length_of(before)) : before, "\n");
  }
  for (std::size_t i = first; i < last; ++i) {
    const host_note& note = song[i];
    host_note handed = is_rest(note) ? made_up_rest(testing::length_of(note)) : note;
    text += section_text(numbered(i - first), handed, "\n");
  }
  if (last < song.size()) {
    long end = 0;
    for (std::size_t i = first; i < last; ++i) end += testing::length_of(song[i]);
    text += section_text("[#NEXT]", is_rest(song[last]) ? made_up_rest(-end) : song[last], "\n");
  }
  return text;
}

// The sung notes of the whole song's conversion from where note `first`
// starts up to where note `last` ends, and `last`'s release note if it is
// a rest.
std::vector<placed_note> whole_in(const std::vector<host_note>& whole,
                                  const std::vector<host_note>& song, std::size_t first,
                                  std::size_t last) {
  const std::vector<long> song_at = positions(song);
  const long from = song_at[first];
  const long to = song_at[last];
  std::vector<placed_note> in;
  for (const placed_note& note : testing::placed(whole, 0)) {
    const bool release_after = note.position == to && note.lyric.ends_with(" R");
    if ((note.position >= from && note.position < to) || release_after) in.push_back(note);
  }
  return in;
}

std::string shown(const std::vector<placed_note>& notes) {
  std::string text;
  for (const placed_note& n : notes) {
    text += std::to_string(n.position) + " " + n.lyric + " " + std::to_string(n.length) + " " +
            n.notenum + "; ";
  }
  return text;
}

TEST(PluginEditors, ASelectionAppliedByEachEditorGetsWhatTheWholeSongGets) {
  std::mt19937 random(20261225);
  for (int round = 0; round < 300; ++round) {
    const std::vector<host_note> song = random_song(random);
    const std::vector<host_note> whole = converted_song(song);
    // A selection that starts the song or follows a sung syllable, so that
    // the note before it tells how it starts.
    std::size_t first = random() % song.size();
    if (first > 0 && (is_rest(song[first - 1]) || song[first - 1].value("Lyric") == "-")) first = 0;
    const std::size_t last = first + 1 + random() % (song.size() - first);
    const std::vector<placed_note> expected = whole_in(whole, song, first, last);
    const std::vector<long> song_at = positions(song);
    std::ostringstream what;
    what << "round " << round << ", notes " << first << " to " << last << " of";
    for (const host_note& n : song) what << ' ' << *n.value("Lyric") << '/' << *n.value("Length");
    SCOPED_TRACE(what.str());

    for (const bool old_format : {false, true}) {
      const std::string text = utau_file(song, first, last, old_format);
      const host_file result = testing::read_host_file(convert_plugin(text));
      const host_file handed = testing::read_host_file(text);
      std::vector<host_note> applied = testing::apply_result(handed.notes, result);
      if (handed.next) applied.push_back(testing::apply_next(*handed.next, result));
      const std::size_t end = last < song.size() ? last + 1 : last;
      EXPECT_EQ(testing::total_length(applied), song_at[end] - song_at[first]);
      std::vector<placed_note> got = testing::placed(applied, song_at[first]);
      // A sung note after the selection is not the selection's.
      if (last < song.size() && !is_rest(song[last])) got.pop_back();
      EXPECT_EQ(shown(got), shown(expected)) << (old_format ? "UTAU, old format" : "UTAU");
    }

    const std::string text = openutau_file(song, first, last);
    const host_file handed = testing::read_host_file(text);
    const std::vector<placed_note> got = testing::apply_openutau(
        handed.notes, testing::read_host_file(convert_plugin(text)), song_at[first]);
    EXPECT_EQ(shown(got), shown(expected)) << "OpenUtau";
    if (!got.empty()) {
      EXPECT_LE(got.back().position + got.back().length, song_at[std::min(last + 1, song.size())]);
    }
  }
}

}  // namespace
}  // namespace kalvetta
