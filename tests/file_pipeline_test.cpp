#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ordered_worker.h"
#include "app/read_ahead.h"

namespace kalvetta {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Sleeps for a while that shrinks with its number, so later tasks would end
// first if they ran side by side.
struct sleepy_task {
  int number = 0;
  std::vector<int>* ran = nullptr;  // touched by the worker thread only

  int operator()() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10 - number));
    if (number == 3) throw std::runtime_error("task 3 failed");
    ran->push_back(number);
    return number * number;
  }
};

TEST(OrderedWorker, HandsBackResultsAndFailuresInTheOrderGiven) {
  for (const bool spin : {false, true}) {
    std::vector<int> ran;
    {
      ordered_worker<sleepy_task> worker(spin);
      for (int i = 0; i < 6; ++i) worker.give(sleepy_task{i, &ran});
      EXPECT_EQ(worker.pending(), 6u);
      for (int i = 0; i < 6; ++i) {
        if (i == 3) {
          EXPECT_THROW(worker.take(), std::runtime_error);
          continue;
        }
        EXPECT_EQ(worker.take(), i * i) << i;
      }
      EXPECT_EQ(worker.pending(), 0u);
      EXPECT_FALSE(worker.ready());
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 4, 5})) << "spin " << spin;
  }
}

TEST(OrderedWorker, DropsTheTasksNotStartedWhenItEnds) {
  std::vector<int> ran;
  {
    ordered_worker<sleepy_task> worker;
    for (int i = 0; i < 100; ++i) worker.give(sleepy_task{i % 3, &ran});
    EXPECT_EQ(worker.take(), 0);
  }
  EXPECT_LT(ran.size(), 100u);
}

TEST(ReadAhead, LeavesNamesThatMayBeAnOutputToTheirTurn) {
  for (const char* name :
       {"a.ust", "songs/demo.ust", "demo_VC.ust", "vcv.ust", "_vcv.us.ust", "~songs/demo.ust",
        "a~b/c.ust", "\xe5\xb0\x8f.ust", "\xe5\xb0\x8f_VCX.ust"}) {
    EXPECT_TRUE(may_read_ahead(name)) << name;
  }
  // Names an output may go by where case is ignored; a non-ASCII byte among
  // the last eight may fold into a letter of "_VCV.ust".
  // A FAT or NTFS folder mounted on Linux also takes a long name's short
  // alias, such as "song_l~1.ust" for "song_long_VCV.ust".
  for (const char* name : {"a_VCV.ust", "_VCV.ust", "x_vcv.ust", "X_VcV.UST", "dir/a_VCV.ust",
                           "song_l~1.ust", "dir/SONG_L~2.ust", "~.ust", "a_VC\xe2\x84\xaa.ust",
                           "a_VCV.us\xc5\xa3", "\xe5\xb0\x8f.ustx"}) {
    EXPECT_FALSE(may_read_ahead(name)) << name;
  }
}

class ReadAheadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("kalvetta-read-ahead-" + std::to_string(seed()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(ReadAheadFile, ReadsOnlyAPlainFileWithinTheLimit) {
#ifdef _WIN32
  GTEST_SKIP() << "files are never read ahead on Windows";
#endif
  const std::string song = "[#0000]\r\nLyric=ni\n\0\xff"s + std::string(100, 'x');
  const std::string small = write("small.ust", song);
  const std::string exact = write("exact.ust", std::string(64, 'e'));
  const std::string large = write("large.ust", std::string(65, 'l'));
  fs::create_symlink(small, dir_ / "link.ust");
  fs::create_directory(dir_ / "folder.ust");

  padded_input reused;
  for (const std::string& arg : {small, exact}) {
    read_ahead got = read_ahead_task{0, arg, arg == exact ? 64u : 1000u, std::move(reused)}();
    ASSERT_TRUE(got.read) << arg;
    EXPECT_EQ(got.input.bytes(), arg == exact ? std::string(64, 'e') : song) << arg;
    // The scan looks at the bytes around the file's own.
    EXPECT_EQ(got.input.bytes().data()[-1], '\n') << arg;
    EXPECT_EQ(got.input.bytes().data()[got.input.bytes().size()], '\0') << arg;
    reused = std::move(got.input);
  }
  for (const std::string& arg : {large, (dir_ / "link.ust").string(),
                                 (dir_ / "folder.ust").string(), (dir_ / "missing.ust").string()}) {
    EXPECT_FALSE((read_ahead_task{0, arg, 64, {}}().read)) << arg;
  }
  EXPECT_FALSE((read_ahead_task{0, write("a_VCV.ust", "x"), 64, {}}().read));
}

}  // namespace
}  // namespace kalvetta
