// Runs of the built program that fail part-way: a failure inside one file
// never stops the others nor leaves anything behind.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/programs/program_fixture.h"

namespace kalvetta::program_testing {
namespace {

// A song of `notes` notes, a few MB for 100,000.
std::string song_of(int notes) {
  std::string song;
  for (int i = 0; i < notes; ++i) {
    song += "[#" + std::to_string(1000 + i % 9000) + "]\nLength=480\nLyric=";
    song += i % 7 == 6 ? "R" : (i % 2 == 0 ? "ni" : "hao");
    song += "\nNoteNum=60\nIntensity=" + std::to_string(50 + i % 50) + "\n";
  }
  return song;
}

// Under qemu-user the emulator's own threads and address space count against
// the limits these tests set.
#ifdef KALVETTA_EMULATOR
constexpr bool under_emulator = true;
#else
constexpr bool under_emulator = false;
#endif

TEST_F(Program, StoresOnItsOwnThreadWhenNoThreadCanBeStarted) {
  if (under_emulator) GTEST_SKIP() << "qemu-user needs threads of its own to run the program";
  const std::string big = song_of(100000);
  fs::create_directory(dir_ / "open");
  fs::permissions(dir_ / "open", fs::perms::all);
  write_file(dir_ / "open" / "big.ust", big);
  write_file(dir_ / "open" / "small.ust", demo_input);
  // One process for the user: the program itself, no thread more.
  const auto result = run_as_ordinary_user({"open/big.ust", "open/small.ust"}, "0.8\n", [] {
    // The leak checker would need a thread of its own at the end.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const rlimit limit{1, 1};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(cannot_drop_privileges);
  });
  if (!result) GTEST_SKIP() << "cannot run the program as an ordinary user here";
  const run_result& r = *result;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(read_file(dir_ / "open" / "big_VCV.ust") == reference_conversion(big));
  EXPECT_EQ(read_file(dir_ / "open" / "small_VCV.ust"), demo_output);
  EXPECT_EQ(names("open"),
            (std::set<std::string>{"big.ust", "big_VCV.ust", "small.ust", "small_VCV.ust"}));
}

TEST_F(Program, ALineTooLongForTheMemoryFailsOnlyItsFile) {
  if (address_sanitized || thread_sanitized)
    GTEST_SKIP() << "the sanitizer needs more address space";
  if (under_emulator) GTEST_SKIP() << "qemu-user needs more address space of its own";
  // A line of 70 MB needs a block of 128 MB beside the one of 64 MB it
  // outgrows; 150 MB of address space is plenty for the other files.
  std::string huge = "Length=480\nPitchBend=";
  huge.resize(70u << 20, '5');
  write_file(dir_ / "huge.ust", huge);
  write_file(dir_ / "huge_VCV.ust", "earlier output\r\n");
  const std::string long_line = "Lyric=ni\nPitchBend=" + std::string(3u << 20, '7') + "\n";
  write_file(dir_ / "long.ust", long_line);
  write_file(dir_ / "small.ust", demo_input);
  const run_result r = run({"huge.ust", "long.ust", "small.ust"}, "0.8\n", [] {
    const rlimit limit{150'000'000, 150'000'000};
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kalvetta: cannot convert huge.ust: Cannot allocate memory\n");
  EXPECT_EQ(read_file(dir_ / "huge_VCV.ust"), "earlier output\r\n");
  // The held Length line of the failed file carries over, as after any file.
  EXPECT_TRUE(read_file(dir_ / "long_VCV.ust") ==
              "Length=480\r\nLyric=- ni\r\nPitchBend=" + std::string(3u << 20, '7') + "\r\n");
  EXPECT_EQ(read_file(dir_ / "small_VCV.ust"), demo_output);
  EXPECT_EQ(names(), (std::set<std::string>{"huge.ust", "huge_VCV.ust", "long.ust", "long_VCV.ust",
                                            "small.ust", "small_VCV.ust"}));
}

TEST_F(Program, ConvertsNamesAsLongAsTheirOutputsMayBe) {
  // 78 CJK characters of three bytes; the outputs have 244 and 255 bytes.
  std::string cjk;
  for (int i = 0; i < 78; ++i) cjk += "\xe6\x98\x9f";
  const std::vector<std::string> inputs{cjk + "ab.ust", std::string(247, 'a') + ".ust"};
  ASSERT_EQ(inputs[0].size(), 240u);
  for (const std::string& input : inputs) write_file(dir_ / input, demo_input);
  const run_result r = run(inputs, "0.8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> expected;
  for (const std::string& input : inputs) {
    const std::string output = input.substr(0, input.size() - 4) + "_VCV.ust";
    EXPECT_EQ(read_file(dir_ / output), demo_output) << output.size();
    expected.insert({input, output});
  }
  EXPECT_EQ(names(), expected);
}

// The temporary file in the test folder, if there is one.
std::optional<fs::path> temporary_file(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".kv") || name.starts_with(".kalvetta-")) return entry.path();
  }
  return std::nullopt;
}

bool holds_bytes(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  return !error && size > 0;
}

TEST_F(Program, AnInterruptedRunLeavesNothingBehind) {
  // A song of about 100 MB, so the run is still writing its output when the
  // signal comes, sent as soon as the output holds its first block.
  write_file(dir_ / "big.ust", song_of(2'000'000));
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    fs::remove_all(dir_ / "songs");
    fs::create_directory(dir_ / "songs");
    write_file(dir_ / "songs" / "done.ust", demo_input);
    write_file(dir_ / "songs" / "big_VCV.ust", "earlier output\r\n");
    fs::create_hard_link(dir_ / "big.ust", dir_ / "songs" / "big.ust");
    const pid_t pid = start({"songs/done.ust", "songs/big.ust"}, "0.8\n", [] {
      // As a shell starts it, whatever the test runner ignores or blocks.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    });
    // Once done.ust's output is in place, the temporary file is big.ust's.
    const fs::path done = dir_ / "songs" / "done_VCV.ust";
    std::optional<fs::path> temporary;
    for (int i = 0; i < 1'000'000 && !(temporary && holds_bytes(*temporary)); ++i) {
      temporary = fs::exists(done) ? temporary_file(dir_ / "songs") : std::nullopt;
    }
    EXPECT_TRUE(temporary.has_value()) << "no temporary file appeared";
    kill(pid, signal_number);
    const run_result r = finish(pid);
    EXPECT_EQ(r.status, 128 + signal_number) << r.err;
    EXPECT_EQ(read_file(dir_ / "songs" / "big_VCV.ust"), "earlier output\r\n");
    EXPECT_EQ(read_file(dir_ / "songs" / "done_VCV.ust"), demo_output);
    EXPECT_EQ(names("songs"),
              (std::set<std::string>{"big.ust", "big_VCV.ust", "done.ust", "done_VCV.ust"}))
        << signal_number;
  }
}

}  // namespace
}  // namespace kalvetta::program_testing
