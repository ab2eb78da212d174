// Runs the built kalvetta-plugin the ways the editors start it: on the
// files OpenUtau and UTAU write, without a console to show its messages,
// through a link in a plugins folder, with a singer's decimal comma.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/programs/plugin_fixture.h"

namespace {

using namespace kalvetta::program_testing;

// OpenUtau: no [#VERSION], a rest as [#PREV], a gap inside the selection
// written as a rest, and a made-up [#NEXT] for the gap after it.
const std::string openutau_gaps =
    "\xEF\xBB\xBF[#SETTING]\nTempo=120\nTracks=1\n"
    "[#PREV]\nLength=480\nLyric=R\nNoteNum=60\n"
    "[#0000]\nLength=480\nLyric=-\nNoteNum=60\nIntensity=100\n"
    "[#0001]\nLength=480\nLyric=ni\nNoteNum=62\nIntensity=90\n"
    "[#0002]\nLength=480\nLyric=R\nNoteNum=62\n"
    "[#0003]\nLength=480\nLyric=wo\nNoteNum=64\nIntensity=80\n"
    "[#NEXT]\nLength=0\nLyric=R\nNoteNum=64\n";

// UTAU: the note after the selection is a rest.
const std::string utau_rest_next =
    "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
    "[#PREV]\r\nLength=480\r\nLyric=a ni\r\nNoteNum=60\r\nIntensity=90\r\n"
    "[#0012]\r\nLength=480\r\nLyric=hao\r\nNoteNum=62\r\nIntensity=80\r\n"
    "[#0013]\r\nLength=960\r\nLyric=wo\r\nNoteNum=64\r\nIntensity=100\r\n"
    "[#NEXT]\r\nLength=480\r\nLyric=R\r\nNoteNum=64\r\nIntensity=100\r\n";

// Every line of the log `path`, each of which must be dated.
std::vector<std::string> log_messages(const fs::path& path) {
  // Built once, on the first call. Group 1 takes what follows the date, the time and one space, so
  // callers compare messages without depending on the clock.
  static const std::regex dated("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} (.*)");
  std::vector<std::string> messages;
  const std::string text = read_file(path);
  for (std::string_view line : split_lines(text)) {
    // The match holds pointers into the log text, so str() copies the message out. A line without
    // a date fails the test and adds an empty string, because group 1 of a failed match is
    // unmatched; the number of messages still equals the number of lines.
    std::cmatch match;
    EXPECT_TRUE(std::regex_match(line.begin(), line.end(), match, dated)) << line;
    messages.push_back(match[1].str());
  }
  return messages;
}

// Adds to the plugin fixture what the editor cases need: a terminal as standard error, and the
// folder in which the program under test looks for its settings and leaves its log.
class Editor : public Plugin {
 protected:
  // Makes standard error a terminal in the child, as a console would be.
  static void error_to_terminal() {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the child. This
    // end is never closed here and has no close-on-exec flag, so it stays open in the program;
    // once it closed, the other side would no longer answer as a terminal.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    // The other side can be opened only after grantpt and unlockpt. A failure leaves through
    // _exit, which skips exit handlers and does not flush buffers copied from the parent. Status
    // 126 differs from the 1 that the caller expects, so a broken setup cannot pass for a refusal.
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) _exit(126);
    const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    if (side < 0 || dup2(side, 2) < 0) _exit(126);
  }

  // The tests expect kalvetta-plugin.ini and kalvetta-plugin.log here. The folder lies under .run,
  // which names() does not list, so a check of names() sees just the files beside the notes.
  fs::path bin() const { return dir_ / ".run" / "bin"; }
};

// Follows four selected notes through the conversion. The lone dash after the rest has no vowel to
// hold and stays "-", and "ni" after it starts a phrase as "- ni". The rest inside the selection
// splits into "i R" and "R", and the gap at the end adds "o R", which makes six lyrics from four
// notes.
TEST_F(Editor, OpenUtauGetsNoBlankLyricAndTheReleaseAfterTheSelection) {
  write_file(dir_ / "temp.tmp", openutau_gaps);
  const run_result r = run_plugin({"temp.tmp"}, "", "ratio=0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string result = read_file(dir_ / "temp.tmp");
  EXPECT_EQ(apply(openutau_gaps, result),
            (std::vector<std::string>{"-", "- ni", "i R", "R", "- wo", "o R"}));
  // The input has LF line ends while the result has CR LF, so the searches in the result spell out
  // both characters.
  EXPECT_NE(result.find("\r\n[#0000]\r\nLength=480\r\nLyric=-\r\n"), std::string::npos) << result;
  for (std::string_view line : split_lines(result)) {
    if (line.starts_with("Lyric=")) {
      // Position 6 is just past "Lyric=". The search finds nothing when the lyric is empty or made
      // of spaces alone, and either counts as blank.
      EXPECT_NE(line.find_first_not_of(' ', 6), std::string_view::npos) << "[" << line << "]";
    }
  }
  // The gap after the selection, whose length the made-up rest does not
  // tell, gets the longest release note; [#NEXT] is not written back.
  EXPECT_TRUE(
      result.ends_with("[#0003]\r\nLength=480\r\nLyric=- wo\r\nNoteNum=64\r\n"
                       "[#INSERT]\r\nLength=120\r\nLyric=o R\r\nNoteNum=64\r\n"
                       "Intensity=64\r\n"))
      << result;

  // After a rest of its own, [#NEXT] is written back shortened too, for
  // UTAU; OpenUtau applies the insert alone.
  std::string typed_rest = openutau_gaps;
  // The 16 characters replaced are "[#NEXT]", the line feed and "Length=0". The made-up rest
  // thereby becomes a real one of 480 ticks, and nothing else in the input changes.
  typed_rest.replace(typed_rest.find("[#NEXT]\nLength=0"), 16, "[#NEXT]\nLength=480");
  write_file(dir_ / "temp.tmp", typed_rest);
  EXPECT_EQ(run_plugin({"temp.tmp"}, "", "ratio=0.8\n").status, 0);
  // The release takes 120 of the 480 ticks, which leaves 360. All that comes before [#NEXT] must
  // equal the first result byte for byte, so the length of the rest affects no other note here.
  EXPECT_EQ(read_file(dir_ / "temp.tmp"), result + "[#NEXT]\r\nLength=360\r\n");
}

// Compares the whole output, so an extra or missing line fails too. "hao" takes its "i" from the
// [#PREV] lyric "a ni", which was converted earlier, and [#PREV] itself is not written back. The
// release has intensity 80, which is 100 of "wo" times 0.8.
TEST_F(Editor, UtauGetsTheReleaseOfTheRestAfterTheSelection) {
  write_file(dir_ / "utau.tmp", utau_rest_next);
  const run_result r = run_plugin({"utau.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string result = read_file(dir_ / "utau.tmp");
  EXPECT_EQ(result,
            "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
            "[#0012]\r\nLength=480\r\nLyric=i hao\r\nNoteNum=62\r\n"
            "[#0013]\r\nLength=960\r\nLyric=ao wo\r\nNoteNum=64\r\n"
            "[#INSERT]\r\nLength=120\r\nLyric=o R\r\nNoteNum=64\r\nIntensity=80\r\n"
            "[#NEXT]\r\nLength=360\r\n");
  const host_file before = read_host_file(utau_rest_next);
  const host_file after = read_host_file(result);
  std::vector<host_note> applied = apply_result(before.notes, after);
  // Reading an empty optional is undefined, so the test stops here if the input's [#NEXT] was not
  // parsed.
  ASSERT_TRUE(before.next.has_value());
  // The result gives [#NEXT] a new length and nothing more. Applying that to the original note
  // must keep its other values, which the NoteNum check below confirms.
  applied.push_back(apply_next(*before.next, after));
  EXPECT_EQ(lyrics(applied), (std::vector<std::string>{"i hao", "ao wo", "o R", "R"}));
  EXPECT_EQ(applied.back().value("NoteNum"), "64");
  std::vector<host_note> selection_and_next = before.notes;
  selection_and_next.push_back(*before.next);
  // The release must be cut out of the rest and not added to the song. Before, 480 + 960 + 480 is
  // 1920 ticks; after, 480 + 960 + 120 + 360 is 1920 again. A difference would shift the notes
  // that follow.
  EXPECT_EQ(total_length(applied), total_length(selection_and_next));
}

// 99999999999 is beyond even the unsigned 32-bit maximum of 4294967295. The selected notes are
// still converted and the run succeeds, but neither a release nor a shortened [#NEXT] is written;
// an insert without the shortening would make the song longer.
TEST_F(Editor, ARestAfterTheSelectionTooLongFor32BitsIsLeftAsItIs) {
  std::string huge = utau_rest_next;
  huge.replace(huge.find("[#NEXT]\r\nLength=480"), 19, "[#NEXT]\r\nLength=99999999999");
  ASSERT_NE(huge, utau_rest_next);
  write_file(dir_ / "utau.tmp", huge);
  const run_result r = run_plugin({"utau.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string result = read_file(dir_ / "utau.tmp");
  EXPECT_EQ(result.find("[#INSERT]"), std::string::npos) << result;
  EXPECT_EQ(result.find("[#NEXT]"), std::string::npos) << result;
  EXPECT_EQ(apply(huge, result), (std::vector<std::string>{"i hao", "ao wo"}));
}

// Converts five notes at once, then the same notes in two runs, and requires equal lyrics. The
// dash after the rest holds the last vowel as "o o", and the rest after it stays a plain "R"
// without a release. Each of the two runs has to reach that from its neighbour note alone.
TEST_F(Editor, ConvertedPieceByPieceARestAfterADashAfterARestStaysARest) {
  const auto note = [](const std::string& header, const std::string& lyric) {
    return header + "\r\nLength=480\r\nLyric=" + lyric + "\r\nNoteNum=60\r\nIntensity=100\r\n";
  };
  const std::string head = "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n";
  const std::string whole = head + note("[#0000]", "wo") + note("[#0001]", "R") +
                            note("[#0002]", "-") + note("[#0003]", "R") + note("[#0004]", "yi");
  write_file(dir_ / "whole.tmp", whole);
  ASSERT_EQ(run_plugin({"whole.tmp"}, "0.8\n").status, 0);
  const std::vector<std::string> expected = apply(whole, read_file(dir_ / "whole.tmp"));
  EXPECT_EQ(expected, (std::vector<std::string>{"- wo", "o R", "R", "o o", "R", "- yi"}));

  const std::string first = head + note("[#0000]", "wo") + note("[#0001]", "R") +
                            note("[#0002]", "-") + note("[#NEXT]", "R");
  write_file(dir_ / "first.tmp", first);
  ASSERT_EQ(run_plugin({"first.tmp"}, "0.8\n").status, 0);
  const std::string first_result = read_file(dir_ / "first.tmp");
  // The first piece ends in the dash, and its [#NEXT] is the rest that gets no release. It
  // therefore keeps its length and must not be written back.
  EXPECT_EQ(first_result.find("[#NEXT]"), std::string::npos) << first_result;
  std::vector<std::string> pieces = apply(first, first_result);
  // The second piece has "o o" typed in as its [#PREV]. This check ties that text to what the
  // first run really wrote, so the two pieces continue each other.
  ASSERT_EQ(pieces.back(), "o o");

  const std::string second =
      head + note("[#PREV]", "o o") + note("[#0003]", "R") + note("[#0004]", "yi");
  write_file(dir_ / "second.tmp", second);
  ASSERT_EQ(run_plugin({"second.tmp"}, "0.8\n").status, 0);
  for (const std::string& lyric : apply(second, read_file(dir_ / "second.tmp"))) {
    pieces.push_back(lyric);
  }
  EXPECT_EQ(pieces, expected);
}

// Each case must show its messages on standard error, append the same ones to the log, and leave
// the notes untouched. An unusable ratio in the settings gives two messages, because the program
// then asks and finds no answer in the empty input.
TEST_F(Editor, ARefusalNoConsoleShowsIsWrittenToTheLogBesideTheSettings) {
  write_file(dir_ / "temp.tmp", openutau_gaps);
  const fs::path log = bin() / "kalvetta-plugin.log";
  const std::string settings = (bin() / "kalvetta-plugin.ini").string();
  const std::string no_ratio =
      "kalvetta-plugin: no volume ratio was entered, so temp.tmp was left as it was";
  struct refusal {
    std::vector<std::string> args;
    std::string settings;
    std::vector<std::string> messages;
  };
  const refusal refusals[] = {
      {{"temp.tmp"}, "", {no_ratio}},
      {{"temp.tmp"},
       "ratio=abc\n",
       {"kalvetta-plugin: ratio=abc in " + settings + " is not a number, so the ratio is asked for",
        no_ratio}},
      {{"temp.tmp"},
       "ratio=0,8\n",
       {"kalvetta-plugin: ratio=0,8 in " + settings +
            " is written with a comma, so the ratio is asked for. Please write the number with a "
            "point, such as 0.8.",
        no_ratio}},
      {{"missing.tmp"},
       "ratio=0.8\n",
       {"kalvetta-plugin: cannot read missing.tmp: No such file or directory"}},
      {{"temp.tmp", "temp.tmp"},
       "ratio=0.8\n",
       {"kalvetta-plugin: give it the one file of selected notes that UTAU or OpenUtau hands a "
        "plugin (usage: kalvetta-plugin FILE; kalvetta-plugin --help tells more)"}},
  };
  // The log is not cleared between cases, so this gathers the messages of all runs so far.
  // Comparing the whole log each time shows that a run appends and keeps the older lines.
  std::vector<std::string> logged;
  for (const refusal& x : refusals) {
    const run_result r = run_plugin(x.args, "", x.settings);
    EXPECT_NE(r.status, 0) << x.messages.front();
    std::string shown;
    for (const std::string& message : x.messages) shown += message + "\n";
    EXPECT_EQ(r.err, shown);
    EXPECT_EQ(read_file(dir_ / "temp.tmp"), openutau_gaps);
    EXPECT_EQ(names(), (std::set<std::string>{"temp.tmp"}));
    logged.insert(logged.end(), x.messages.begin(), x.messages.end());
    EXPECT_EQ(log_messages(log), logged) << x.messages.front();
  }

  // Nothing is logged where a terminal shows the messages, nor when the run
  // succeeds.
  const std::string before = read_file(log);
  // Empty settings and empty input give the same refusal as the first case, but with a terminal as
  // standard error. Status 1 shows that the program itself refused; a failed terminal setup would
  // give 126.
  const run_result shown = run({"temp.tmp"}, "", error_to_terminal, plugin());
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(read_file(log), before);
  EXPECT_EQ(read_file(dir_ / "temp.tmp"), openutau_gaps);
  EXPECT_EQ(run_plugin({"temp.tmp"}, "", "ratio=0.8\n").status, 0);
  EXPECT_EQ(read_file(log), before);
}

// Starts the program with a log already at the limit, so that one more message forces it to drop
// old lines.
TEST_F(Editor, TheLogStaysBelow64KiB) {
  write_file(dir_ / "temp.tmp", openutau_gaps);
  const fs::path log = bin() / "kalvetta-plugin.log";
  std::string old;
  // Lines are 47 to 50 bytes long, depending on the digits of i. The loop ends after 1333 lines
  // with 65540 bytes, just over 65536.
  for (int i = 0; old.size() < 65500; ++i) {
    old += "2026-12-24 13:05:00 kalvetta-plugin: message " + std::to_string(i) + "\n";
  }
  // Puts the program and its folder in place before the log is written into that folder. The path
  // returned is not needed, as the run below builds it from bin().
  plugin();
  write_file(log, old);
  EXPECT_EQ(run({"temp.tmp"}, "", {}, (bin() / "kalvetta-plugin").string()).status, 1);
  const std::string kept = read_file(log);
  EXPECT_LT(kept.size(), 65536u);
  // The lower bound rules out a log that was emptied and begun anew: a large part of the old lines
  // has to survive.
  EXPECT_GT(kept.size(), 30000u);
  // The first line kept must come from the old log. A line cut in the middle would pass here as a
  // piece of the old text, but log_messages() below fails it, since its date would be gone.
  EXPECT_TRUE(old.find(kept.substr(0, kept.find('\n') + 1)) != std::string::npos);
  EXPECT_EQ(log_messages(log).back(),
            "kalvetta-plugin: no volume ratio was entered, so temp.tmp was left as it was");
  EXPECT_EQ(read_file(dir_ / "temp.tmp"), openutau_gaps);
}

// A comma must not end up as a ratio of 0 or 8. With 0.5 as the second answer, the release after
// "wo" gets 100 times 0.5, which is 50. When the input ends after the comma, the run fails and the
// notes stay as they were.
TEST_F(Editor, AsksAgainForARatioWrittenWithADecimalComma) {
  write_file(dir_ / "utau.tmp", utau_rest_next);
  const run_result r = run_plugin({"utau.tmp"}, "0,8\n0.5\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting + "Please write the number with a point, such as 0.8.\n");
  EXPECT_NE(read_file(dir_ / "utau.tmp").find("\r\nIntensity=50\r\n"), std::string::npos);

  write_file(dir_ / "utau.tmp", utau_rest_next);
  const run_result refused = run_plugin({"utau.tmp"}, "0,8\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, greeting + "Please write the number with a point, such as 0.8.\n");
  EXPECT_EQ(read_file(dir_ / "utau.tmp"), utau_rest_next);

  // From the settings file, the comma is reported and the question asked.
  const run_result asked = run_plugin({"utau.tmp"}, "0.5\n", "ratio=0,8\n");
  EXPECT_EQ(asked.status, 0) << asked.err;
  // The hint about the point belongs to the message on standard error here, so standard output has
  // the question alone, unlike after a typed comma.
  EXPECT_EQ(asked.out, greeting);
  EXPECT_EQ(asked.err, "kalvetta-plugin: ratio=0,8 in " + (bin() / "kalvetta-plugin.ini").string() +
                           " is written with a comma, so the ratio is asked for. Please write "
                           "the number with a point, such as 0.8.\n");
  EXPECT_NE(read_file(dir_ / "utau.tmp").find("\r\nIntensity=50\r\n"), std::string::npos);
}

// The two settings files hold different ratios, so the intensity of the release tells which one
// was read: 0.5 gives 50 and 0.25 gives 25. The file beside the link wins, and the one beside the
// program serves when the link has none.
TEST_F(Editor, ALinkToTheProgramFindsTheSettingsBesideTheLink) {
  const fs::path folder = dir_ / "Plugins" / "kalvetta";
  fs::create_directories(folder);
  fs::create_symlink(plugin(), folder / "kalvetta-plugin");
  const std::string link = (folder / "kalvetta-plugin").string();
  struct start {
    std::string what;
    bool link_settings;
    bool program_settings;
    std::string out;
    std::string intensity;
  };
  const start starts[] = {
      {"settings beside the link and the program", true, true,
       "Using the ratio 0.5 from " + (folder / "kalvetta-plugin.ini").string() + ".\n", "50"},
      {"settings beside the link", true, false,
       "Using the ratio 0.5 from " + (folder / "kalvetta-plugin.ini").string() + ".\n", "50"},
      {"settings beside the program", false, true,
       "Using the ratio 0.25 from " + (bin() / "kalvetta-plugin.ini").string() + ".\n", "25"},
  };
  for (const start& x : starts) {
    // Both files go before each case, so none is left from the case before. Removing a file that
    // does not exist is no error for fs::remove.
    fs::remove(folder / "kalvetta-plugin.ini");
    fs::remove(bin() / "kalvetta-plugin.ini");
    if (x.link_settings) write_file(folder / "kalvetta-plugin.ini", "ratio=0.5\n");
    if (x.program_settings) write_file(bin() / "kalvetta-plugin.ini", "ratio=0.25\n");
    write_file(dir_ / "utau.tmp", utau_rest_next);
    const run_result r = run({"utau.tmp"}, "", {}, link);
    EXPECT_EQ(r.status, 0) << x.what << ": " << r.err;
    EXPECT_EQ(r.out, x.out) << x.what;
    EXPECT_NE(read_file(dir_ / "utau.tmp").find("\r\nIntensity=" + x.intensity + "\r\n"),
              std::string::npos)
        << x.what;
  }

  // The log goes beside the settings file used, else beside the link.
  fs::remove(bin() / "kalvetta-plugin.ini");
  write_file(dir_ / "utau.tmp", utau_rest_next);
  EXPECT_EQ(run({"utau.tmp"}, "", {}, link).status, 1);
  EXPECT_EQ(log_messages(folder / "kalvetta-plugin.log").size(), 1u);
  write_file(bin() / "kalvetta-plugin.ini", "ratio=abc\n");
  EXPECT_EQ(run({"utau.tmp"}, "", {}, link).status, 1);
  // Two messages: "abc" is not a number, and the empty input gives no ratio. They go beside the
  // settings file that was read, so the log beside the link keeps its single line.
  EXPECT_EQ(log_messages(bin() / "kalvetta-plugin.log").size(), 2u);
  EXPECT_EQ(log_messages(folder / "kalvetta-plugin.log").size(), 1u);
  EXPECT_EQ(read_file(dir_ / "utau.tmp"), utau_rest_next);
}

#ifndef KALVETTA_EMULATOR
// A bare name does not tell which folder the link lies in, so the 0.5 beside the link is not used.
// The program finds its own real place instead and reads the 0.25 there.
TEST_F(Editor, StartedByItsNameAloneItFindsTheSettingsBesideTheProgram) {
  const fs::path folder = dir_ / "Plugins" / "kalvetta";
  fs::create_directories(folder);
  fs::create_symlink(plugin("ratio=0.25\n"), folder / "kalvetta-plugin");
  write_file(folder / "kalvetta-plugin.ini", "ratio=0.5\n");
  write_file(dir_ / "utau.tmp", utau_rest_next);
  // execvp finds the program on PATH and hands it its name without a folder.
  const run_result r = run(
      {"utau.tmp"}, "", [&] { setenv("PATH", folder.c_str(), 1); }, "kalvetta-plugin");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Using the ratio 0.25 from " + (bin() / "kalvetta-plugin.ini").string() + ".\n");
}
#endif

}  // namespace
