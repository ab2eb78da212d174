#include "app/write_behind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>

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

TEST_F(WriteBehind, StoresEveryByteInOrderWhateverTheSizeOfTheWrites) {
  // With a 16-byte block, writes smaller than, equal to and many times larger
  // than a block all cross hand-overs between the threads.
  const fs::path path = folder_ / "out.bin";
  write_behind_buf file(16);
  ASSERT_EQ(file.open(path), 0);
  std::ostream out(&file);
  std::string expected;
  std::mt19937 random(7);
  for (const std::size_t size : {1u, 15u, 16u, 17u, 0u, 100u, 3u, 1000u, 2u}) {
    std::string piece(size, '\0');
    for (char& c : piece) c = static_cast<char>(random());
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    expected += piece;
  }
  out.put('\n');
  expected += '\n';
  EXPECT_TRUE(out.good());
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(read_all(path), expected);
}

TEST_F(WriteBehind, ReportsWhyTheFileCannotBeCreated) {
  write_behind_buf file;
  EXPECT_EQ(file.open(folder_ / "missing" / "out.bin"), ENOENT);
}

#ifdef __linux__
TEST_F(WriteBehind, KeepsTheFirstWriteErrorForClose) {
  // Every write to /dev/full fails with ENOSPC; the writes that follow the
  // failure are refused, and close() tells why.
  write_behind_buf file(64);
  ASSERT_EQ(file.open("/dev/full"), 0);
  std::ostream out(&file);
  const std::string block(64, 'x');
  for (int i = 0; i < 100 && out.good(); ++i) out.write(block.data(), 64);
  EXPECT_EQ(file.close(), ENOSPC);
}
#endif

}  // namespace
}  // namespace kalvetta
