// Runs the built kalvetta-plugin on files shaped like those UTAU and
// OpenUtau hand a plugin, and applies the result as they do.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/programs/plugin_fixture.h"

namespace {

using namespace kalvetta::program_testing;
using namespace kalvetta::testing;

// UTAU: [#SETTING], real note indices, "@" keys, Shift-JIS bytes, CR LF.
const std::string utau_file =
    "[#VERSION]\r\nUST "
    "Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\nVoiceDir=%VOICE%\x83\x7e\x83\x4e\r\nMode2="
    "True\r\n"
    "[#PREV]\r\nLength=480\r\nLyric=a ni\r\nNoteNum=60\r\nIntensity=90\r\n@alias=a ni\r\n"
    "[#0012]\r\nLength=480\r\nLyric=hao\r\nNoteNum=62\r\nPreUtterance=\r\nIntensity=80\r\n"
    "@preuttr=20\r\n@alias=hao\r\n"
    "[#0013]\r\nLength=480\r\nLyric=R\r\nNoteNum=62\r\nIntensity=100\r\n@alias=R\r\n"
    "[#0014]\r\nLength=240\r\nLyric=\x82\xa0\r\nNoteNum=64\r\nIntensity=100\r\n"
    "[#0015]\r\nLength=960\r\nLyric=zhuang\r\nNoteNum=64\r\nIntensity=100\r\n"
    "[#0016]\r\nLength=100\r\nLyric=R\r\nNoteNum=64\r\n"
    "[#NEXT]\r\nLength=480\r\nLyric=ma\r\nNoteNum=60\r\nIntensity=100\r\n";

// OpenUtau: numbered from [#0000], a rest as [#PREV], LF, a UTF-8 BOM.
const std::string openutau_file =
    "\xEF\xBB\xBF[#SETTING]\nTempo=120\nTracks=1\nProject=\xe6\xad\x8c.ustx\n"
    "[#PREV]\nLength=480\nLyric=R\nNoteNum=60\n"
    "[#0000]\nLength=480\nLyric=ni\nNoteNum=60\nIntensity=100\n"
    "[#0001]\nLength=480\nLyric=-\nNoteNum=60\nIntensity=100\n"
    "[#0002]\nLength=1\nLyric=R\nNoteNum=60\n"
    "[#0003]\nLength=480\nLyric=wo\nNoteNum=60\nIntensity=100\n"
    "[#0004]\nLength=960\nLyric=R\nNoteNum=60\n"
    "[#NEXT]\nLength=480\nLyric=hao\nNoteNum=62\n";

// Five selected notes become seven lyrics, as both rests split into a release and a rest. "hao"
// takes "i" from [#PREV]. The kana lyric is kept byte for byte and passes no vowel on, so "zhuang"
// begins with "- ". The last rest, just 100 ticks long, is still split.
TEST_F(Plugin, ConvertsAUtauSelectionInPlace) {
  write_file(dir_ / "utau1234.tmp", utau_file);
  const run_result r = run_plugin({"utau1234.tmp"}, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Its kana lyric makes it Japanese.
  EXPECT_EQ(r.out, greeting + missing_voicebank_line("\x83\x7e\x83\x4e") +
                       "utau1234.tmp: Japanese lyrics, no Hanzi read\n");
  EXPECT_EQ(r.err, "");
  const std::string result = read_file(dir_ / "utau1234.tmp");
  EXPECT_EQ(apply(utau_file, result),
            (std::vector<std::string>{"i hao", "ao R", "R", "\x82\xa0", "- zhuang", "ang R", "R"}));
  // The release takes over the entry [#0013] of the rest, and the remaining rest follows as the
  // [#INSERT]. Its intensity is 80 of "hao" times 0.8, which is 64.
  EXPECT_NE(result.find("\r\nLyric=ao R\r\nNoteNum=62\r\nIntensity=64\r\n[#INSERT]\r\n"),
            std::string::npos);
  // Sung notes keep their intensity, and unchanged values are not written back. An "Intensity=100"
  // in the result would mean that a note was copied whole or a release was not scaled.
  EXPECT_EQ(result.find("Intensity=100"), std::string::npos);
  // Shows that no temporary or backup file stays beside the notes.
  EXPECT_EQ(names(), (std::set<std::string>{"utau1234.tmp"}));
}

// The answer ends in CR LF, and the CR must not spoil the number. The byte order mark is kept,
// while the LF line ends of the input become CR LF. The dash after "ni" holds its vowel as "i i".
TEST_F(Plugin, ConvertsAnOpenUtauSelectionInPlace) {
  write_file(dir_ / "temp.tmp", openutau_file);
  const run_result r = run_plugin({"temp.tmp"}, "0.8\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string result = read_file(dir_ / "temp.tmp");
  EXPECT_TRUE(result.starts_with("\xEF\xBB\xBF[#SETTING]\r\nTempo=120\r\n")) << result;
  // A rest of length 1 is too short to split and ends the phrase.
  EXPECT_EQ(apply(openutau_file, result),
            (std::vector<std::string>{"- ni", "i i", "R", "- wo", "o R", "R"}));
  EXPECT_EQ(names(), (std::set<std::string>{"temp.tmp"}));
}

// The key may be capitalised and have spaces around the equals sign, and a line starting with a
// semicolon is skipped. With the ratio found there is no greeting, and the release after "hao"
// gets 80 times 0.5, which is 40.
TEST_F(Plugin, TakesTheRatioFromItsSettingsFile) {
  write_file(dir_ / "a.tmp", utau_file);
  const run_result r = run_plugin({"a.tmp"}, "", "; kalvetta-plugin\r\nRatio = 0.5\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Using the ratio 0.5 from " +
                       (dir_ / ".run" / "bin" / "kalvetta-plugin.ini").string() + ".\n" +
                       missing_voicebank_line("\x83\x7e\x83\x4e") +
                       "a.tmp: Japanese lyrics, no Hanzi read\n");
  EXPECT_NE(read_file(dir_ / "a.tmp").find("\r\nIntensity=40\r\n"), std::string::npos);

  // A ratio that is not a number is reported, and the question asked.
  write_file(dir_ / "a.tmp", utau_file);
  const run_result asked = run_plugin({"a.tmp"}, "0.8\n", "ratio=0,5\n");
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.out, greeting + missing_voicebank_line("\x83\x7e\x83\x4e") +
                           "a.tmp: Japanese lyrics, no Hanzi read\n");
  EXPECT_NE(asked.err.find("ratio=0,5"), std::string::npos) << asked.err;
  EXPECT_NE(read_file(dir_ / "a.tmp").find("\r\nIntensity=64\r\n"), std::string::npos);
}

// The input is empty, and a question left unanswered would end with status 1. Status 0 therefore
// shows that the program finds out that nothing is selected without needing a ratio.
TEST_F(Plugin, LeavesAFileWithoutSelectedNotesAsItWas) {
  const std::string file = "[#SETTING]\nTempo=120\n[#PREV]\nLength=480\nLyric=a\n[#NEXT]\n";
  write_file(dir_ / "none.tmp", file);
  const run_result r = run_plugin({"none.tmp"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "none.tmp"), file);
  EXPECT_NE(r.out.find("no selected note"), std::string::npos) << r.out;
}

// Status 2 stands for a wrong call and 1 for a run that could not be done. Each refusal is a
// single line on standard error and leaves the folder as it was.
TEST_F(Plugin, RefusesAndLeavesTheFileAsItWas) {
  write_file(dir_ / "notes.tmp", utau_file);
  write_file(dir_ / "song.UST", utau_file);
  fs::create_directory(dir_ / "folder.tmp");
  struct refusal {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string error;
  };
  const refusal refusals[] = {
      {{}, "0.8\n", 2, "usage: kalvetta-plugin FILE"},
      {{"notes.tmp", "notes.tmp"}, "0.8\n", 2, "usage: kalvetta-plugin FILE"},
      {{"song.UST"}, "0.8\n", 2, "Convert songs with kalvetta"},
      {{"song.UST. "}, "0.8\n", 2, "Convert songs with kalvetta"},
      {{"missing.tmp"}, "0.8\n", 1, "cannot read missing.tmp: No such file or directory"},
      {{"folder.tmp"}, "0.8\n", 1, "cannot read folder.tmp: Is a directory"},
      {{"notes.tmp"}, "", 1, "no volume ratio was entered, so notes.tmp was left as it was"},
      {{"notes.tmp"}, "abc\n", 1, "no volume ratio was entered"},
  };
  for (const refusal& x : refusals) {
    const run_result r = run_plugin(x.args, x.input);
    EXPECT_EQ(r.status, x.status) << x.error;
    EXPECT_NE(r.err.find(x.error), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(read_file(dir_ / "notes.tmp"), utau_file);
    EXPECT_EQ(read_file(dir_ / "song.UST"), utau_file);
    EXPECT_EQ(names(), (std::set<std::string>{"folder.tmp", "notes.tmp", "song.UST"}));
  }
}

// Covers both ways of writing: into the file itself, and by a new file that replaces it.
// Permission bits do not hold back root, so these runs need an ordinary user.
TEST_F(Plugin, WritesIntoTheFileWhereNoFileCanBeAddedBesideIt) {
  fs::create_directory(dir_ / "locked");
  write_file(dir_ / "locked" / "open.tmp", utau_file);
  write_file(dir_ / "locked" / "closed.tmp", utau_file);
  fs::permissions(dir_ / "locked" / "open.tmp", fs::perms::all);
  fs::permissions(dir_ / "locked" / "closed.tmp", fs::perms::owner_read | fs::perms::others_read);
  // The folder loses its write permission last, since no file could be created in it afterwards.
  // Its files can still be opened, but none can be added, renamed or removed.
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const auto open = run_as_ordinary_user({"locked/open.tmp"}, "0.8\n", {}, KALVETTA_PLUGIN_EXE);
  // An empty result means that the program could not be started as such a user, which says nothing
  // about the plugin, so the test is skipped rather than failed.
  if (!open) GTEST_SKIP() << "cannot run the program as an ordinary user here";
  EXPECT_EQ(open->status, 0) << open->err;
  EXPECT_NE(read_file(dir_ / "locked" / "open.tmp").find("[#INSERT]"), std::string::npos);

  const auto closed = run_as_ordinary_user({"locked/closed.tmp"}, "0.8\n", {}, KALVETTA_PLUGIN_EXE);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->status, 1);
  EXPECT_EQ(closed->err, "kalvetta-plugin: cannot write locked/closed.tmp: Permission denied\n");
  // Nothing was asked, although an answer was waiting. The program finds that it cannot write
  // before it troubles the user for a ratio.
  EXPECT_EQ(closed->out, "");
  EXPECT_EQ(read_file(dir_ / "locked" / "closed.tmp"), utau_file);
  EXPECT_EQ(names("locked"), (std::set<std::string>{"closed.tmp", "open.tmp"}));

  // A read-only file is refused where a new file could replace it, too.
  write_open_song();
  write_file(dir_ / "open" / "closed.tmp", utau_file);
  // Replacing a file needs write permission on the folder alone, so the system would let a new
  // file take the place of this one. The program has to respect the file's own permission.
  fs::permissions(dir_ / "open" / "closed.tmp", fs::perms::owner_read | fs::perms::others_read);
  const auto refused = run_as_ordinary_user({"open/closed.tmp"}, "0.8\n", {}, KALVETTA_PLUGIN_EXE);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 1);
  EXPECT_EQ(refused->err, "kalvetta-plugin: cannot write open/closed.tmp: Permission denied\n");
  EXPECT_EQ(read_file(dir_ / "open" / "closed.tmp"), utau_file);
  EXPECT_EQ(names("open"), (std::set<std::string>{"closed.tmp", "song.ust"}));
}

TEST_F(Plugin, AnswersHelpAndVersionWithoutAskingAnything) {
  for (const std::string arg : {"--help", "-h"}) {
    const run_result r = run_plugin({arg}, "");
    EXPECT_EQ(r.status, 0) << arg;
    EXPECT_TRUE(r.out.starts_with("Usage: kalvetta-plugin FILE\n")) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const run_result r = run_plugin({"--version"}, "");
  EXPECT_EQ(r.status, 0);
  // The literals are joined by the compiler, so KALVETTA_VERSION has to be a string literal.
  EXPECT_EQ(r.out, "kalvetta-plugin " KALVETTA_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

// Help and version count only as the sole argument, in whichever order they come with a file. The
// run is refused as a wrong call, prints no help, and does not convert the file despite the answer
// in the input.
TEST_F(Plugin, TakesHelpBesideAFileAsOneArgumentTooMany) {
  write_file(dir_ / "notes.tmp", utau_file);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"notes.tmp", "--help"}, {"--version", "notes.tmp"}}) {
    const run_result r = run_plugin(args, "0.8\n");
    EXPECT_EQ(r.status, 2) << args.front();
    EXPECT_EQ(r.out, "") << args.front();
    EXPECT_TRUE(r.err.starts_with("kalvetta-plugin: give it the one file")) << r.err;
    EXPECT_EQ(read_file(dir_ / "notes.tmp"), utau_file);
  }
}

TEST_F(Plugin, AnInterruptLeavesTheFileAsItWas) {
  const fs::path answer = dir_ / ".run" / "answer";
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    write_file(dir_ / "notes.tmp", utau_file);
    // mkfifo fails if the name exists, so the pipe of the previous signal has to go first.
    fs::remove(answer);
    ASSERT_EQ(mkfifo(answer.c_str(), 0600), 0);
    // The ratio is to come through a pipe that stays open and empty, so
    // the signal comes while the plugin waits for it.
    const pid_t pid = start(
        {"notes.tmp"}, "",
        [&] {
          // Blocked and ignored signals stay so across exec. If the tests were started with SIGHUP
          // ignored, as under nohup, the program would inherit that and the signal might do
          // nothing, so the child clears its mask and restores the default actions.
          sigset_t none;
          sigemptyset(&none);
          sigprocmask(SIG_SETMASK, &none, nullptr);
          for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
          const int in = open(answer.c_str(), O_RDONLY);
          if (in < 0 || dup2(in, 0) < 0) _exit(126);
        },
        plugin());
    // Opening either end of a FIFO waits for the other, so this returns once the child has opened
    // its end for reading. While this end is open, a read in the plugin waits instead of meeting
    // the end of the input.
    const int pipe = open(answer.c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    // Waits up to 1000 times 10 ms, or about ten seconds, for the greeting to appear in the
    // captured output. An earlier signal could strike before the program has reached the question.
    for (int i = 0; i < 1000 && read_file(dir_ / ".run" / "out") != greeting; ++i) usleep(10000);
    kill(pid, signal_number);
    const run_result r = finish(pid);
    // Closed after the program has ended. Closing earlier would end the input, and the plugin
    // could stop for want of a ratio instead of by the signal.
    close(pipe);
    // The usual shell numbering, for example 130 for SIGINT, which is signal 2.
    EXPECT_EQ(r.status, 128 + signal_number) << r.err;
    EXPECT_EQ(r.out, greeting);
    EXPECT_EQ(read_file(dir_ / "notes.tmp"), utau_file);
    EXPECT_EQ(names(), (std::set<std::string>{"notes.tmp"})) << signal_number;
  }
}

}  // namespace
