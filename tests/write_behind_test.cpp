#include "app/write_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WriteBehind : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("kalvetta-write-behind-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// Hands over `bytes` in blocks of the sink, `used` bytes of each; false as
// soon as a hand-over fails.
bool write_in_blocks(block_sink& sink, std::string_view bytes, std::size_t used) {
  while (!bytes.empty()) {
    const std::span<char> block = sink.block();
    const std::size_t size = std::min({used, block.size(), bytes.size()});
    std::copy_n(bytes.data(), size, block.data());
    bytes.remove_prefix(size);
    if (!sink.hand_over(size)) return false;
  }
  return true;
}

// Puts `bytes` into the sink `used` bytes at a time; false as soon as a put
// fails.
bool put_in_pieces(block_sink& sink, std::string_view bytes, std::size_t used) {
  for (; !bytes.empty(); bytes.remove_prefix(std::min(used, bytes.size()))) {
    if (!sink.put(bytes.substr(0, used))) return false;
  }
  return true;
}

TEST_F(WriteBehind, StoresEveryByteInOrderFileAfterFile) {
  // With 64-byte blocks every file but the smallest goes through the second
  // thread; the same sink serves one file after another, its threads
  // spinning while they wait or not.
  for (const bool spin : {false, true}) {
    write_behind_file file(64, spin);
    std::mt19937 random(7);
    for (const std::size_t size : {0u, 5u, 16u, 17u, 1000u, 3u, 100000u}) {
      for (const std::size_t used : {1u, 7u, 16u}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const fs::path path = folder_ / ("out" + std::to_string(size) + "-" + std::to_string(used));
        for (const bool put : {false, true}) {
          ASSERT_EQ(file.open(path), std::error_code());
          // Asking for the blocks to be stored early changes no byte.
          if (used == 7) file.store_early();
          EXPECT_TRUE(put ? put_in_pieces(file, bytes, used * 13)
                          : write_in_blocks(file, bytes, used));
          EXPECT_EQ(file.close(), std::error_code());
          EXPECT_EQ(read_all(path), bytes)
              << size << " bytes in pieces of " << (put ? used * 13 : used) << (put ? " put" : "")
              << (spin ? " spinning" : "");
        }
      }
    }
  }
}

TEST_F(WriteBehind, StoringTheFirstBlockLeavesErrnoAsItWas) {
  // The first block is stored on the caller's thread, where errno may still
  // hold the cause of a failed read.
  write_behind_file file(64);
  ASSERT_EQ(file.open(folder_ / "out.bin"), std::error_code());
  errno = EIO;
  EXPECT_TRUE(write_in_blocks(file, "Lyric=ni\r\n", 64));
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(file.close(), std::error_code());
}

TEST_F(WriteBehind, ReportsWhyTheFileCannotBeCreated) {
  write_behind_file file;
  EXPECT_EQ(file.open(folder_ / "missing" / "out.bin"), std::errc::no_such_file_or_directory);
}

#ifdef __linux__
TEST_F(WriteBehind, KeepsTheFirstWriteErrorForClose) {
  // Every write to /dev/full fails with ENOSPC: the hand-overs after the
  // failure are refused, close() tells why, and the next file starts clean.
  write_behind_file file(64);
  for (const std::size_t size : {10u, 100000u}) {
    ASSERT_EQ(file.open("/dev/full"), std::error_code());
    EXPECT_FALSE(write_in_blocks(file, std::string(size, 'x'), 64));
    EXPECT_EQ(file.close(), std::errc::no_space_on_device) << size;
    // Bytes put may fail only at close.
    ASSERT_EQ(file.open("/dev/full"), std::error_code());
    put_in_pieces(file, std::string(size, 'x'), 100);
    EXPECT_EQ(file.close(), std::errc::no_space_on_device) << size << " put";
  }
  const fs::path path = folder_ / "after.bin";
  ASSERT_EQ(file.open(path), std::error_code());
  EXPECT_TRUE(write_in_blocks(file, "fine", 64));
  EXPECT_EQ(file.close(), std::error_code());
  EXPECT_EQ(read_all(path), "fine");
}
#endif

}  // namespace
}  // namespace kalvetta
