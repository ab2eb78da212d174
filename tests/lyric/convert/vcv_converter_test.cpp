/*
 * Checks a converter that rewrites the lyrics of a line-based song text so that each known
 * syllable carries the vowel before it, and that splits a rest after a sung note into a release
 * note and a shorter rest. Most cases go through convert_new, which starts from a fresh vcv_state,
 * joins the input with LF and compares the whole output, ended with CR LF, byte for byte. Tests of
 * what survives from file to file keep one vcv_state and pass it to convert repeatedly. The last
 * tests drive stream_converter directly, with tiny blocks, a sink that throws, and random input
 * compared with line-by-line conversion.
 */
#include "lyric/convert/vcv_converter.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/reference.h"

namespace kalvetta {
namespace {

using namespace std::string_literals;
using lines = std::vector<std::string>;

// Ends every line with the terminator, the last one too, so {"a", "b"} with CR LF gives
// "a\r\nb\r\n". An empty string in the list becomes an empty line, which several expected outputs
// rely on.
std::string join(const lines& ls, std::string_view end) {
  std::string text;
  for (const std::string& l : ls) text += l + std::string(end);
  return text;
}

// Builds a new stream_converter on each call, so anything carried from one call to the next
// travels in the caller's state alone. The result is checked with EXPECT, so the output still
// comes back for comparison when the conversion does not report ok.
std::string convert(vcv_state& state, const std::string& input) {
  stream_converter converter;
  convert_result result{};
  const std::string output = testing::convert_whole(converter, state, input, result);
  EXPECT_EQ(result, convert_result::ok);
  return output;
}

// Starts from a fresh state, so no Length, Intensity or NoteNum line is held when the first line
// arrives. The rate scales the intensity of a release note: 0.8 turns 100 into 80.
std::string convert_new(const lines& input, double rate = 0.8, vcv_options options = {}) {
  vcv_state state;
  state.rate = rate;
  state.options = options;
  return convert(state, join(input, "\n"));
}

TEST(VcvConverter, WorkedExample) {
  const lines input{"[#0000]", "Length=480", "Lyric=ni",  "NoteNum=60", "Intensity=100",
                    "[#0001]", "Length=480", "Lyric=hao", "NoteNum=62", "Intensity=90",
                    "[#0002]", "Length=480", "Lyric=R",   "NoteNum=62", "Intensity=100"};
  // "ni" opens the phrase and gets "- "; "hao" follows the vowel i. The rest of 480 becomes a
  // release of 120 and a rest of 360. The release keeps the rest's section header but takes the
  // NoteNum and Intensity of "hao", hence 90 * 0.8 = 72, not a value from the rest's own 100, and
  // the remaining rest gets a new header.
  const lines expected{"[#0000]",    "Length=480",  "Lyric=- ni",   "NoteNum=60", "[#0001]",
                       "Length=480", "Lyric=i hao", "NoteNum=62",   "[#0002]",    "Length=120",
                       "Lyric=ao R", "NoteNum=62",  "Intensity=72", "[#0000]",    "Length=360",
                       "Lyric=R",    "NoteNum=62"};
  EXPECT_EQ(convert_new(input), join(expected, "\r\n"));
}

struct example {
  const char* what;
  lines input;
  lines output;
};

// Every example runs on its own new state, so their order does not matter. A mismatch prints the
// example's description and the loop goes on, so one run reports all failing examples.
void check_all(const std::vector<example>& examples, vcv_options options = {}) {
  for (const example& e : examples) {
    EXPECT_EQ(convert_new(e.input, 0.8, options), join(e.output, "\r\n")) << e.what;
  }
}

TEST(VcvConverter, LyricCases) {
  // In the split outputs here, the empty line stands where the NoteNum line would be repeated,
  // because none was held, and Intensity=80 comes from a default of 100 at rate 0.8. A held Length
  // line is written before each lyric, so two lyrics in a row repeat it. The s suffix on "ni\0"
  // matters: without it the string would end at the NUL and become the known syllable "ni".
  check_all({
      {"phrase start, then inside the phrase",
       {"Length=480", "Lyric=ni", "Length=240", "Lyric=hao"},
       {"Length=480", "Lyric=- ni", "Length=240", "Lyric=i hao"}},
      {"'-' first in the file has two empty vowels",
       {"Length=480", "Lyric=-"},
       {"Length=480", "Lyric= "}},
      {"'-' repeats the vowel and keeps the phrase open",
       {"Length=1", "Lyric=jiang", "Length=2", "Lyric=-", "Length=3", "Lyric=yuan"},
       {"Length=1", "Lyric=- jiang", "Length=2", "Lyric=ang ang", "Length=3", "Lyric=ang yuan"}},
      {"'-' after a rest still sees the vowel before the rest",
       {"Length=480", "Lyric=ba", "Length=480", "Lyric=R", "Length=480", "Lyric=-"},
       {"Length=480", "Lyric=- ba", "Length=120", "Lyric=a R", "", "Intensity=80", "[#0000]",
        "Length=360", "Lyric=R", "Length=480", "Lyric=a a"}},
      {"unlisted lyrics are copied and open a new phrase",
       {"Length=1", "Lyric=ni", "Length=2", "Lyric=ba ", "Length=3", "Lyric=hao", "Length=4",
        "Lyric=Ba", "Length=5", "Lyric= ba", "Length=6", "Lyric=ba1", "Length=7", "Lyric=ma"},
       {"Length=1", "Lyric=- ni", "Length=2", "Lyric=ba ", "Length=3", "Lyric=- hao", "Length=4",
        "Lyric=Ba", "Length=5", "Lyric= ba", "Length=6", "Lyric=ba1", "Length=7", "Lyric=- ma"}},
      {"lyrics in other scripts pass as bytes",
       {"Length=1", "Lyric=\xe4\xbd\xa0", "Length=2", "Lyric=\x81\x5b", "Length=3", "Lyric=ni\0"s},
       {"Length=1", "Lyric=\xe4\xbd\xa0", "Length=2", "Lyric=\x81\x5b", "Length=3", "Lyric=ni\0"s}},
      {"the lyric is taken after the first six bytes",
       {"Length=1", "  Lyric=ba"},
       {"Length=1", "  Lyric=ba"}},
      {"a rest after a phrase start, 'r' written as 'R'",
       {"Length=1", "Lyric=r", "Length=2", "Lyric=R"},
       {"Length=1", "Lyric=R", "Length=2", "Lyric=R"}},
      {"'r' after a sung syllable is split like 'R'",
       {"Length=480", "Lyric=xue", "NoteNum=70", "Length=100", "Lyric=r"},
       {"Length=480", "Lyric=- xue", "NoteNum=70", "Length=50", "Lyric=ue R", "NoteNum=70",
        "Intensity=80", "[#0000]", "Length=50", "Lyric=R"}},
      {"two rests in a row: only the first is split",
       {"Length=480", "Lyric=a", "Length=480", "Lyric=R", "Length=480", "Lyric=R"},
       {"Length=480", "Lyric=- a", "Length=120", "Lyric=a R", "", "Intensity=80", "[#0000]",
        "Length=360", "Lyric=R", "Length=480", "Lyric=R"}},
      {"a rest after an unlisted lyric is not split",
       {"Length=480", "Lyric=a", "Length=480", "Lyric=la1", "Length=480", "Lyric=R"},
       {"Length=480", "Lyric=- a", "Length=480", "Lyric=la1", "Length=480", "Lyric=R"}},
      {"a rest after '-' after a syllable is split",
       {"Length=480", "Lyric=er", "Length=480", "Lyric=-", "Length=480", "Lyric=R"},
       {"Length=480", "Lyric=- er", "Length=480", "Lyric=er er", "Length=120", "Lyric=er R", "",
        "Intensity=80", "[#0000]", "Length=360", "Lyric=R"}},
      {"a lyric before any Length line writes none",
       {"Lyric=ni", "Length=480", "Lyric=hao"},
       {"Lyric=- ni", "Length=480", "Lyric=i hao"}},
      {"a Length line no lyric follows is lost",
       {"Length=1", "Length=2", "Lyric=a", "Lyric=ba", "Length=3"},
       {"Length=2", "Lyric=- a", "Length=2", "Lyric=a ba"}},
      {"a line between Length and Lyric comes out before the Length line",
       {"Length=480", "PreUtterance=", "Lyric=ni"},
       {"PreUtterance=", "Length=480", "Lyric=- ni"}},
  });
}

TEST(VcvConverter, ClassifiesLinesInOrder) {
  // A keyword counts wherever it stands in the line, but only in its exact spelling, so
  // "length=480" and "Lyric =a" are copied as plain lines. When a line matches several keywords,
  // the order of the checks decides: "Intensity=5 Length=7" is held as a Length line and written
  // before the next lyric instead of being dropped.
  check_all({
      {"NoteNum lines are copied, Intensity lines dropped",
       {"[#0001]", "NoteNum=60", "Intensity=100", "", "PreUtterance=", "length=480", "Lyric =a"},
       {"[#0001]", "NoteNum=60", "", "PreUtterance=", "length=480", "Lyric =a"}},
      {"Length wins over everything else",
       {"Intensity=5 Length=7", "Lyric=ni", "Length=480 Lyric=ba", "Lyric=hao"},
       {"Intensity=5 Length=7", "Lyric=- ni", "Length=480 Lyric=ba", "Lyric=i hao"}},
      {"Intensity wins over Lyric",
       {"Length=1", "Intensity=5 Lyric=ba", "Lyric=ni"},
       {"Length=1", "Lyric=- ni"}},
      // The numbers of a split are read at fixed offsets, so these give 0.
      {"NoteNum and Length on one line: held as both",
       {"Length=480", "Lyric=ba", "NoteNum=60 Length=480", "Lyric=R"},
       {"Length=480", "Lyric=- ba", "Length=0", "Lyric=a R", "NoteNum=60 Length=480",
        "Intensity=80", "[#0000]", "Length=0", "Lyric=R"}},
      {"NoteNum and Intensity on one line: held as both, written never",
       {"Length=480", "Lyric=ba", "NoteNum=61 Intensity=50", "Length=480", "Lyric=R"},
       {"Length=480", "Lyric=- ba", "Length=120", "Lyric=a R", "NoteNum=61 Intensity=50",
        "Intensity=0", "[#0000]", "Length=360", "Lyric=R"}},
      {"NoteNum and Lyric on one line: a lyric as read",
       {"Length=1", "NoteNum=1 Lyric=ba"},
       {"Length=1", "NoteNum=1 Lyric=ba"}},
  });
}

TEST(VcvConverter, SplitsRestLengths) {
  // Each entry gives the rest's Length line, then those of the release and of the remaining rest.
  // The release gets half the length, rounded toward zero, but at most 120, and the rest gets what
  // is left: 239 gives 119 and 120, and -5 gives -2 and -3. A number too large for an int is
  // clamped to 2147483647, which leaves 2147483527 after 120. Leading spaces shift the digits away
  // from the fixed offset, so that length reads as 0.
  const std::pair<std::string, std::pair<std::string, std::string>> examples[] = {
      {"Length=480", {"Length=120", "Length=360"}},
      {"Length=241", {"Length=120", "Length=121"}},
      {"Length=240", {"Length=120", "Length=120"}},
      {"Length=239", {"Length=119", "Length=120"}},
      {"Length=100", {"Length=50", "Length=50"}},
      {"Length=1", {"Length=0", "Length=1"}},
      {"Length=0", {"Length=0", "Length=0"}},
      {"Length=-5", {"Length=-2", "Length=-3"}},
      {"Length=480.5", {"Length=120", "Length=360"}},
      {"  Length=480", {"Length=0", "Length=0"}},
      {"Length=99999999999", {"Length=120", "Length=2147483527"}},
  };
  for (const auto& [rest, parts] : examples) {
    // The NoteNum=60 after "Lyric=a R" is the held line of "ba" written a second time, since the
    // rest brings none of its own.
    const lines expected{"Length=480", "Lyric=- ba",   "NoteNum=60", parts.first,  "Lyric=a R",
                         "NoteNum=60", "Intensity=80", "[#0000]",    parts.second, "Lyric=R"};
    EXPECT_EQ(convert_new({"Length=480", "Lyric=ba", "NoteNum=60", rest, "Lyric=R"}),
              join(expected, "\r\n"))
        << rest;
  }
}

// With the plugin options, a rest is split only from length 2 up, which gives 1 and 1. A shorter
// one is written as "R" and still closes the phrase, so the next syllable gets "- ". The vowel
// outlives such a rest: "ni", a rest of length 0, then "-" gives "i i". Without a held NoteNum
// line the release has no line in its place, where the default options write an empty one.
TEST(VcvConverter, PluginOptionsKeepShortRestsAndAddInsertSections) {
  check_all(
      {
          {"a split adds [#INSERT]",
           {"Length=480", "Lyric=ba", "NoteNum=60", "Length=480", "Lyric=R"},
           {"Length=480", "Lyric=- ba", "NoteNum=60", "Length=120", "Lyric=a R", "NoteNum=60",
            "Intensity=80", "[#INSERT]", "Length=360", "Lyric=R"}},
          {"no NoteNum line held: none written",
           {"Length=480", "Lyric=ba", "Length=2", "Lyric=r"},
           {"Length=480", "Lyric=- ba", "Length=1", "Lyric=a R", "Intensity=80", "[#INSERT]",
            "Length=1", "Lyric=R"}},
          {"rests of length 1, 0 and -5 stay rests and end the phrase",
           {"Length=480", "Lyric=ba", "Length=1", "Lyric=r", "Length=480", "Lyric=ni", "Length=0",
            "Lyric=R", "Length=480", "Lyric=-", "Length=-5", "Lyric=R", "Length=480", "Lyric=a"},
           {"Length=480", "Lyric=- ba", "Length=1", "Lyric=R", "Length=480", "Lyric=- ni",
            "Length=0", "Lyric=R", "Length=480", "Lyric=i i", "Length=-5", "Lyric=R", "Length=480",
            "Lyric=- a"}},
          {"a rest with no Length line held is too short to split",
           {"Lyric=ba", "Lyric=R", "Lyric=a"},
           {"Lyric=- ba", "Lyric=R", "Lyric=- a"}},
          {"a - with no vowel before it stays -, and the phrase still starts after it",
           {"Length=480", "Lyric=-", "Lyric=R", "Lyric=-", "Lyric=ba", "Lyric=-"},
           {"Length=480", "Lyric=-", "Length=480", "Lyric=R", "Length=480", "Lyric=-", "Length=480",
            "Lyric=- ba", "Length=480", "Lyric=a a"}},
      },
      vcv_options::plugin());
}

// A split rest's tempo, label and region start go to its release note,
// which starts where the rest started; everything else of the rest, its
// region end included, stays with the remaining rest, each in its order.
TEST(VcvConverter, ASplitRestsTempoLabelAndRegionGoToItsReleaseNote) {
  // Envelope is read before Label and $region but has to come out after them, so the remaining
  // rest cannot be written as its lines arrive. The rest's NoteNum=62 differs from the note's 60
  // to show which of the two each part receives.
  const lines rest{
      "[#0001]",      "Length=480", "Lyric=ba",      "NoteNum=60",  "[#0002]",
      "Length=480",   "Lyric=R",    "NoteNum=62",    "Tempo=90.00", "Envelope=0,5,35,0,100,100,0",
      "Label=chorus", "$region=A",  "$region_end=B", "Flags=g-5",   "[#0003]",
      "Length=480",   "Lyric=ni"};
  const lines song{"[#0001]",
                   "Length=480",
                   "Lyric=- ba",
                   "NoteNum=60",
                   "[#0002]",
                   "Length=120",
                   "Lyric=a R",
                   "NoteNum=60",
                   "Intensity=80",
                   "Tempo=90.00",
                   "Label=chorus",
                   "$region=A",
                   "[#0000]",
                   "Length=360",
                   "Lyric=R",
                   "NoteNum=62",
                   "Envelope=0,5,35,0,100,100,0",
                   "$region_end=B",
                   "Flags=g-5",
                   "[#0003]",
                   "Length=480",
                   "Lyric=- ni"};
  EXPECT_EQ(convert_new(rest), join(song, "\r\n"));
  // The plugin result is derived by index: element 12 is the header of the remaining rest, and
  // element 17 is the $region_end line, which this output leaves out. Adding or removing lines in
  // song means adjusting both numbers, and the 19 used below.
  lines plugin = song;
  plugin[12] = "[#INSERT]";
  plugin.erase(plugin.begin() + 17);
  EXPECT_EQ(convert_new(rest, 0.8, vcv_options::plugin()), join(plugin, "\r\n"));

  // At the end of the file, and with CR LF, whose plain lines come in runs.
  const lines last(rest.begin(), rest.begin() + 14);
  // The first 14 input lines and the first 19 output lines both stop just before [#0003], so here
  // the split has to be completed by the end of the input instead of by the next section header.
  const lines last_song(song.begin(), song.begin() + 19);
  EXPECT_EQ(convert_new(last), join(last_song, "\r\n"));
  vcv_state state;
  state.rate = 0.8;
  // The same state serves both conversions. That is harmless here because the song sets its own
  // Length before its first lyric and has no Intensity line, so the release gets 80 each time.
  EXPECT_EQ(convert(state, join(rest, "\r\n")), join(song, "\r\n"));
  EXPECT_EQ(testing::convert_line_by_line(state, join(rest, "\r\n")), join(song, "\r\n"));
}

TEST(VcvConverter, ScalesTheIntensityOfTheNoteBefore) {
  // The scaled value replaces the held one: 90 * 0.8 = 72 and -50 * 0.8 = -40. Text that is not a
  // number reads as 0 and so stays 0.
  const std::pair<std::string, std::string> examples[] = {
      {"Intensity=90", "Intensity=72"},   {"Intensity=100", "Intensity=80"},
      {"Intensity=0", "Intensity=0"},     {"Intensity=abc", "Intensity=0"},
      {"Intensity=-50", "Intensity=-40"},
  };
  for (const auto& [held, written] : examples) {
    const lines expected{"Length=480", "Lyric=- ba", "NoteNum=60", "Length=120", "Lyric=a R",
                         "NoteNum=60", written,      "[#0000]",    "Length=360", "Lyric=R"};
    EXPECT_EQ(convert_new({"Length=480", "Lyric=ba", "NoteNum=60", held, "Length=480", "Lyric=R"}),
              join(expected, "\r\n"))
        << held;
  }
  // The double nearest to 0.7 lies slightly below it, so the exact product with 100 is just under
  // 70, and dropping the fraction gives 69. Rounding that product to a double first would give 70,
  // so a change in how the value is computed can show up here.
  EXPECT_NE(convert_new({"Length=480", "Lyric=ba", "Intensity=100", "Length=480", "Lyric=R"}, 0.7)
                .find("\r\nIntensity=69\r\n"),
            std::string::npos);
}

TEST(VcvConverter, HeldLengthAndIntensityCarryOverToTheNextFile) {
  vcv_state state;
  state.rate = 0.8;
  convert(state, "Length=480\nLyric=ba\nNoteNum=60\nIntensity=50\n");
  // The vowel, the phrase and the NoteNum line start afresh; the Length and
  // Intensity lines are those of the first file.
  EXPECT_EQ(convert(state, "Lyric=ni\nLyric=R\n"),
            join({"Length=480", "Lyric=- ni", "Length=120", "Lyric=i R", "", "Intensity=40",
                  "[#0000]", "Length=360", "Lyric=R"},
                 "\r\n"));
  // The Length line held is still the 480 that was read, not the 360 written for the remaining
  // rest. The vowel i of the previous file is gone, so "-" becomes two empty vowels with a space
  // between them.
  EXPECT_EQ(convert(state, "Lyric=-\n"), "Length=480\r\nLyric= \r\n");
}

TEST(VcvConverter, SplitWithNothingHeldYetUsesLengthZeroAndIntensity100) {
  vcv_state state;
  state.rate = 0.5;
  // No Length line comes before "- a", because none is held, yet both halves of the split write
  // their own, with 0 counted as the missing length. The intensity is 100 * 0.5 = 50.
  EXPECT_EQ(convert(state, "Lyric=a\nLyric=R\n"),
            join({"Lyric=- a", "Length=0", "Lyric=a R", "", "Intensity=50", "[#0000]", "Length=0",
                  "Lyric=R"},
                 "\r\n"));
}

TEST(VcvConverter, WritesCrLfWhateverTheInputUsed) {
  const std::string expected = "[#0000]\r\n\r\nLength=480\r\nLyric=- ni\r\nX\r\n";
  // The four inputs differ only in their line ends: all LF, all CR LF, and two mixtures whose last
  // line has none. The unfinished last line still has to come out complete and ended with CR LF.
  for (const std::string input :
       {"[#0000]\n\nLength=480\nLyric=ni\nX\n", "[#0000]\r\n\r\nLength=480\r\nLyric=ni\r\nX\r\n",
        "[#0000]\r\n\nLength=480\nLyric=ni\r\nX", "[#0000]\n\r\nLength=480\r\nLyric=ni\nX"}) {
    vcv_state state;
    EXPECT_EQ(convert(state, input), expected) << input;
  }
}

TEST(VcvConverter, PassesLinesOfAnyLength) {
  const std::string pitch = "PitchBend=" + std::string(1 << 20, '7');
  const std::string notenum = "NoteNum=" + std::string(200, '6');
  const std::string length = "Length=480" + std::string(300, ' ');
  vcv_state state;
  state.rate = 1;
  // The NoteNum line has to survive while a line of more than a megabyte passes through, because
  // the release repeats it afterwards. The padded Length line comes back with all its spaces, and
  // the final "Lyric=R" is converted although no line end follows it.
  EXPECT_EQ(
      convert(state, length + "\nLyric=ba\n" + notenum + "\n" + pitch + "\nLength=480\nLyric=R"),
      join({length, "Lyric=- ba", notenum, pitch, "Length=120", "Lyric=a R", notenum,
            "Intensity=100", "[#0000]", "Length=360", "Lyric=R"},
           "\r\n"));
}

// Hands blocks of 64 bytes to a string, and throws once it is handed "boom".
class exploding_sink final : public block_sink {
 public:
  // Every call returns the same buffer, so its content lasts only until the next block is filled;
  // hand_over copies the used part out before that.
  std::span<char> block() override { return block_; }
  // Searches all the text received so far, not just the new part, so "boom" is found even when it
  // straddles two blocks. The text is appended before the throw, so any later call on the same
  // sink would throw again.
  bool hand_over(std::size_t used) override {
    written.append(block_, used);
    if (written.find("boom") != std::string::npos) throw std::runtime_error("boom");
    return true;
  }
  std::string written;

 private:
  char block_[64];
};

TEST(VcvConverter, AnExceptionEndsOnlyItsFile) {
  // The long line grows the scanner's block; the Length and NoteNum lines
  // are views of that grown block when the sink throws.
  stream_converter converter(64);
  vcv_state state;
  state.rate = 0.8;
  const std::string pitch = "PitchBend=" + std::string(5000, '7');
  // When "boom" reaches the sink, Length=480 and NoteNum=60 are held and unread or unwritten text
  // may remain in the converter. The line of 2000 bytes behind it makes sure that the input does
  // not simply end there.
  const std::string first = pitch + "\nNoteNum=60\nLength=240\nLyric=ni\nLength=480\nboom\n" +
                            std::string(2000, 'x') + "\n";
  testing::string_source in(first);
  exploding_sink sink;
  EXPECT_THROW(converter.convert(state, in, sink), std::runtime_error);
  convert_result result{};
  // Reuses both the converter and the state after the exception. The Length of 480 carries over,
  // while the NoteNum line does not, which leaves the empty line in the release. Any leftover of
  // the first file, such as its x line, would spoil the comparison.
  const std::string second =
      testing::convert_whole(converter, state, "Lyric=hao\nLyric=R\n" + pitch + "\n", result);
  EXPECT_EQ(result, convert_result::ok);
  EXPECT_EQ(second, join({"Length=480", "Lyric=- hao", "Length=120", "Lyric=ao R", "",
                          "Intensity=80", "[#0000]", "Length=360", "Lyric=R", pitch},
                         "\r\n"));
}

// The whole-file path copies plain lines in runs and holds lines as views
// of its block; it must write exactly what converting the lines one by one
// writes, however the reads and the block fall, and carry the same state
// from file to file.
TEST(VcvConverter, WholeFilesAgreeWithLineByLineOnRandomInput) {
  // A fixed seed, with plain remainders instead of library distributions, makes each run draw the
  // same numbers on every platform, so a failure can be repeated.
  std::mt19937 random(11);
  for (int i = 0; i < 1000; ++i) {
    // Blocks of 1 to 64 bytes are shorter than many lines, so lines get cut at arbitrary places
    // and the block has to grow.
    const std::size_t block = 1 + random() % 64;
    stream_converter converter(block);
    vcv_state by_stream;
    vcv_state by_line;
    by_stream.rate = by_line.rate = 0.8;
    if (i % 2 == 1) by_stream.options = by_line.options = vcv_options::plugin();
    for (int file = 0; file < 3; ++file) {
      // The second of the three files is drawn from a different generator than the other two. The
      // converter and both states live through all three, so a wrong carry-over in one file can
      // surface in the next.
      const std::string input =
          file == 1 ? testing::random_song(random, 100) : testing::random_ust(random, 300);
      const std::size_t step = 1 + random() % 200;
      convert_result result{};
      const std::string streamed =
          testing::convert_whole(converter, by_stream, input, result, step);
      // ASSERT ends the whole test at the first difference. Going on would be of little use, since
      // the following files would start from states that may already disagree.
      ASSERT_EQ(result, convert_result::ok);
      ASSERT_EQ(streamed, testing::convert_line_by_line(by_line, input))
          << '"' << input << "\" block " << block << " step " << step;
    }
  }
}

}  // namespace
}  // namespace kalvetta
