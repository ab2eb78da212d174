// Runs of the built program on files that are not what they are named: a
// FIFO for a song or a voicebank's file, a bank too deep to walk, one too
// large for the memory, and outputs that take the place of older ones.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/programs/program_fixture.h"
#include "tests/programs/special_files.h"

namespace kalvetta::program_testing {
namespace {

// A bank with the three aliases that the demo song needs, and a bank
// folder of its own for each pitch, as real ones have.
void make_demo_bank(const fs::path& dir) {
  fs::create_directories(dir / "C4");
  write_file(dir / "oto.ini", "- ni.wav=- ni,0,100\r\n");
  write_file(dir / "C4" / "oto.ini", "i hao.wav=i hao,0,100\r\nao R.wav=ao R,0,100\r\n");
}

TEST_F(Program, RefusesASongThatIsNoRegularFile) {
  ASSERT_EQ(mkfifo((dir_ / "fifo.ust").c_str(), 0600), 0);
  write_file(dir_ / "demo.ust", demo_input);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--loose-lyrics"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"fifo.ust", "demo.ust"});
    const run_result r = run(args, "0.8\n", end_if_hanging);
    EXPECT_EQ(r.status, 1) << options.size();
    EXPECT_EQ(r.err, "kalvetta: cannot read fifo.ust: not a regular file\n") << options.size();
    EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output) << options.size();
    EXPECT_EQ(names(), (std::set<std::string>{"demo.ust", "demo_VCV.ust", "fifo.ust"}));
  }
}

TEST_F(Program, PassesOverTheFilesOfABankThatAreNoRegularFiles) {
  make_demo_bank(dir_ / "bank");
  fs::create_directories(dir_ / "bank" / "D4");
  for (const char* name : {"D4/oto.ini", "presamp.ini", "prefix.map"}) {
    ASSERT_EQ(mkfifo((dir_ / "bank" / name).c_str(), 0600), 0) << name;
  }
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"--voicebank", "bank", "demo.ust"}, "0.8\n", end_if_hanging);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "kalvetta: passed over 1 folder or oto.ini in bank that could not be read or lies "
            "more than 16 folders deep\n"
            "kalvetta: bank/presamp.ini is not a regular file, so it is not read\n"
            "kalvetta: bank/prefix.map is not a regular file, so it is not read\n");
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

TEST_F(Program, WalksABankSixteenFoldersDeepWhateverItsDepth) {
  // The release alias lies in the deepest folder that is read, the alias of
  // the second note one folder below it.
  fs::path deepest = dir_ / "bank";
  for (int level = 0; level < 16; ++level) deepest /= "d";
  fs::create_directories(deepest / "d");
  write_file(dir_ / "bank" / "oto.ini", "- ni.wav=- ni,0,100\r\n");
  write_file(deepest / "oto.ini", "ao R.wav=ao R,0,100\r\n");
  write_file(deepest / "d" / "oto.ini", "i hao.wav=i hao,0,100\r\n");
  fs::rename(deepest / "d", dir_ / "below");
  const deep_tree tree(dir_ / "below", 10'000);
  fs::rename(dir_ / "below", deepest / "d");
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"--voicebank", "bank", "demo.ust"}, "0.8\n", [] {
    end_if_hanging();
    // One folder open at a time is all the walk needs; qemu-user needs
    // files of its own.
#ifndef KALVETTA_EMULATOR
    const rlimit files{32, 32};
    setrlimit(RLIMIT_NOFILE, &files);
#endif
  });
  fs::rename(deepest / "d", dir_ / "below");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "kalvetta: passed over 1 folder or oto.ini in bank that could not be read or lies "
            "more than 16 folders deep\n");
  EXPECT_EQ(r.out, greeting +
                       "demo_VCV.ust: 0 lyrics sung from another alias, 1 not in the voicebank\n"
                       "  i hao (not in the voicebank)\n");
  EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output);
}

TEST_F(Program, RefusesABankTooLargeForTheMemoryBeforeAsking) {
  if (address_sanitized) GTEST_SKIP() << "the address sanitizer cannot run with little memory";
#ifdef KALVETTA_EMULATOR
  GTEST_SKIP() << "qemu-user needs more address space of its own";
#endif
  make_demo_bank(dir_ / "bank");
  // 1 GiB that takes no room on the disk, to be read into 100 MB.
  fs::create_directories(dir_ / "bank" / "D4");
  write_file(dir_ / "bank" / "D4" / "oto.ini", "");
  fs::resize_file(dir_ / "bank" / "D4" / "oto.ini", std::uintmax_t{1} << 30);
  write_file(dir_ / "demo.ust", demo_input);
  const run_result r = run({"-c", "ulimit -v 100000 && exec \"$0\" \"$@\"", KALVETTA_EXE,
                            "--voicebank", "bank", "demo.ust"},
                           "0.8\n", end_if_hanging, "/bin/sh");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kalvetta: cannot use the voicebank bank: Cannot allocate memory\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(names(), (std::set<std::string>{"bank", "demo.ust"}));
}

TEST_F(Program, AReplacedOutputKeepsItsPermissionsAndANewOneGetsThoseOfANewFile) {
  struct output_case {
    const char* what;
    std::optional<unsigned> before;  // none: no earlier output
    unsigned after;
  };
  // Under the umask 027 that the runs get.
  const output_case cases[] = {
      {"no earlier output", std::nullopt, 0640},
      {"set-user-ID and set-group-ID", 06750, 0750},
      {"sticky", 01604, 0604},
      {"read-only", 0444, 0444},
      {"open to all", 0777, 0777},
  };
  write_file(dir_ / "demo.ust", demo_input);
  for (const output_case& c : cases) {
    fs::remove(dir_ / "demo_VCV.ust");
    if (c.before) {
      write_file(dir_ / "demo_VCV.ust", "earlier output\r\n");
      ASSERT_EQ(chmod((dir_ / "demo_VCV.ust").c_str(), *c.before), 0) << c.what;
      ASSERT_EQ(mode_of(dir_ / "demo_VCV.ust"), *c.before) << c.what;
    }
    const run_result r = run({"demo.ust"}, "0.8\n", [] { umask(027); });
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(read_file(dir_ / "demo_VCV.ust"), demo_output) << c.what;
    EXPECT_EQ(mode_of(dir_ / "demo_VCV.ust"), c.after) << c.what;
  }
}

}  // namespace
}  // namespace kalvetta::program_testing
