// Runs of the built kalvetta-plugin on files that are not what they are
// named (FIFOs for its file, its settings and its log), on a file that goes
// away while the ratio is asked, and on a voicebank it passes over in part
// or has no memory for.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/programs/plugin_fixture.h"
#include "tests/programs/special_files.h"

namespace kalvetta::program_testing {
namespace {

// A UTAU selection of two notes, with no voicebank named.
const std::string selection =
    "[#VERSION]\r\nUST Version1.20\r\n[#SETTING]\r\nTempo=120.00\r\n"
    "[#0001]\r\nLength=480\r\nLyric=ni\r\nNoteNum=60\r\nIntensity=100\r\n"
    "[#0002]\r\nLength=480\r\nLyric=hao\r\nNoteNum=62\r\nIntensity=100\r\n";

// What the two notes of `selection` become with the built-in syllables: "ni" starts the phrase,
// and "hao" follows its vowel i.
const std::vector<std::string> converted{"- ni", "i hao"};

// The order matters: the plugin reads the file and asks, the test removes the file, and the ratio
// is sent only then. With no file left to take a mode from, the result must get that of a newly
// created one.
TEST_F(Plugin, AFileThatGoesAwayWhileTheRatioIsAskedGetsTheModeOfANewFile) {
  const fs::path answer = dir_ / ".run" / "answer";
  ASSERT_EQ(mkfifo(answer.c_str(), 0600), 0);
  write_file(dir_ / "sel.tmp", selection);
  // The ratio comes through a pipe once the file is gone.
  const pid_t pid = start(
      {"sel.tmp"}, "",
      [&] {
        end_if_hanging();
        // Fixes the expected mode whatever umask the tests run under: 0666 without 022 is 0644.
        umask(022);
        // Opening a FIFO to read waits until someone opens it to write, which the test does right
        // after starting the child.
        const int in = open(answer.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0) _exit(126);
      },
      plugin());
  const int pipe = open(answer.c_str(), O_WRONLY);
  ASSERT_GE(pipe, 0);
  // The greeting in the output shows that the plugin has got as far as asking. Removing the file
  // sooner could take it away before it was read. The wait is at most 6000 * 10 ms, one minute.
  for (int i = 0; i < 6000 && read_file(dir_ / ".run" / "out") != greeting; ++i) usleep(10000);
  fs::remove(dir_ / "sel.tmp");
  ASSERT_EQ(write(pipe, "0.8\n", 4), 4);
  close(pipe);
  const run_result r = finish(pid);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(apply(selection, read_file(dir_ / "sel.tmp")), converted);
  EXPECT_EQ(mode_of(dir_ / "sel.tmp"), 0644u);
}

// The set-user-ID, set-group-ID and sticky bits (04000, 02000 and 01000) go, and the nine
// permission bits stay: 04755 becomes 0755.
TEST_F(Plugin, TheFileKeepsItsPermissionsButNotItsSetIdOrStickyBits) {
  const std::pair<unsigned, unsigned> modes[] = {
      {04755, 0755}, {02640, 0640}, {01666, 0666}, {0600, 0600}};
  for (const auto& [before, after] : modes) {
    write_file(dir_ / "sel.tmp", selection);
    ASSERT_EQ(chmod((dir_ / "sel.tmp").c_str(), before), 0);
    // The system may drop some of these bits in chmod without an error, and the case would then
    // test nothing.
    ASSERT_EQ(mode_of(dir_ / "sel.tmp"), before);
    const run_result r = run_plugin({"sel.tmp"}, "0.8\n");
    EXPECT_EQ(r.status, 0) << std::oct << before << r.err;
    EXPECT_EQ(apply(selection, read_file(dir_ / "sel.tmp")), converted) << std::oct << before;
    EXPECT_EQ(mode_of(dir_ / "sel.tmp"), after) << std::oct << before;
  }
}

// Opening a FIFO that nobody writes to would wait forever. The empty output shows that the refusal
// comes before the greeting.
TEST_F(Plugin, RefusesAFileThatIsNoRegularFileBeforeAsking) {
  ASSERT_EQ(mkfifo((dir_ / "sel.tmp").c_str(), 0600), 0);
  const run_result r = run({"sel.tmp"}, "0.8\n", end_if_hanging, plugin());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kalvetta-plugin: cannot read sel.tmp: not a regular file\n");
}

TEST_F(Plugin, TakesSettingsOrALogThatAreNoRegularFilesAsAbsent) {
  const fs::path bin = dir_ / ".run" / "bin";
  // Called once, ahead of the FIFOs: mkfifo makes no folders, so `bin` has to exist by then. Both
  // runs below use this same program.
  const std::string program = plugin();
  ASSERT_EQ(mkfifo((bin / "kalvetta-plugin.ini").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((bin / "kalvetta-plugin.log").c_str(), 0600), 0);
  const std::string settings_line = "kalvetta-plugin: " + (bin / "kalvetta-plugin.ini").string() +
                                    " is not a regular file, so it is not read\n";

  write_file(dir_ / "sel.tmp", selection);
  const run_result asked = run({"sel.tmp"}, "0.8\n", end_if_hanging, program);
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.out, greeting);
  // The log is not mentioned here, because a run that succeeds has nothing to add to it.
  EXPECT_EQ(asked.err, settings_line);
  EXPECT_EQ(apply(selection, read_file(dir_ / "sel.tmp")), converted);

  // No ratio: a failure that no console shows goes to the log, which is
  // no file to write to.
  write_file(dir_ / "sel.tmp", selection);
  const run_result failed = run({"sel.tmp"}, "", end_if_hanging, program);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, settings_line +
                            "kalvetta-plugin: no volume ratio was entered, so sel.tmp was left "
                            "as it was\n"
                            "kalvetta-plugin: " +
                            (bin / "kalvetta-plugin.log").string() +
                            " is not a regular file, so nothing is added to it\n");
  // Without a ratio nothing is converted, and the file must stay the same to the byte.
  EXPECT_EQ(read_file(dir_ / "sel.tmp"), selection);
  // The FIFO is still there, so it was not replaced by a regular log either.
  EXPECT_TRUE(fs::is_fifo(bin / "kalvetta-plugin.log"));
}

// What cannot be read is reported and left out, and the rest of the bank still serves. The FIFO in
// C4 is counted as the one oto.ini passed over, and presamp.ini gets a line of its own.
TEST_F(Plugin, SaysWhatItPassedOverInTheVoicebank) {
  const fs::path bank = dir_ / "bank";
  fs::create_directories(bank / "C4");
  // These are the two aliases the selection needs, so nothing is reported as missing on standard
  // output.
  write_file(bank / "oto.ini", "ni.wav=- ni,0,100\r\nhao.wav=i hao,0,100\r\n");
  ASSERT_EQ(mkfifo((bank / "C4" / "oto.ini").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((bank / "presamp.ini").c_str(), 0600), 0);
  write_file(dir_ / "sel.tmp", selection);
  const run_result r =
      run({"sel.tmp"}, "0.8\n", end_if_hanging, plugin("voicebank=" + bank.string() + "\r\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(r.err, "kalvetta-plugin: passed over 1 folder or oto.ini in " + bank.string() +
                       " that could not be read or lies more than 16 folders deep\n"
                       "kalvetta-plugin: " +
                       (bank / "presamp.ini").string() +
                       " is not a regular file, so it is not read\n");
  EXPECT_EQ(apply(selection, read_file(dir_ / "sel.tmp")), converted);
}

TEST_F(Plugin, UsesTheBuiltInSyllablesWhenThereIsNoMemoryForTheVoicebank) {
  if (address_sanitized) GTEST_SKIP() << "the address sanitizer cannot run with little memory";
#ifdef KALVETTA_EMULATOR
  GTEST_SKIP() << "qemu-user needs more address space of its own";
#endif
  const fs::path bank = dir_ / "bank";
  fs::create_directories(bank / "C4");
  write_file(bank / "oto.ini", "ni.wav=- ni,0,100\r\n");
  // 1 GiB that takes no room on the disk, to be read into 100 MB.
  write_file(bank / "C4" / "oto.ini", "");
  // Growing the empty file leaves a hole that reads as zeros.
  fs::resize_file(bank / "C4" / "oto.ini", std::uintmax_t{1} << 30);
  write_file(dir_ / "sel.tmp", selection);
  // The shell sets the limit on itself, and exec hands it on to the plugin. After -c and its
  // script, the next argument becomes $0, here the plugin's path, and "$@" holds the file. ulimit
  // -v counts in units of 1024 bytes.
  const run_result r = run({"-c", "ulimit -v 100000 && exec \"$0\" \"$@\"",
                            plugin("voicebank=" + bank.string() + "\r\n"), "sel.tmp"},
                           "0.8\n", end_if_hanging, "/bin/sh");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, greeting + "The voicebank cannot be used (cannot use the voicebank " +
                       bank.string() +
                       ": Cannot allocate memory), so the built-in syllables serve.\n");
  EXPECT_EQ(r.err, "");
  // The bank's readable oto.ini has no "i hao", yet nothing was reported about it: the bank is
  // dropped as a whole, not used in part.
  EXPECT_EQ(apply(selection, read_file(dir_ / "sel.tmp")), converted);
}

}  // namespace
}  // namespace kalvetta::program_testing
