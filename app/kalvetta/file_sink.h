// Where a converted file's bytes go on their way to the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>

#include "app/common/platform.h"
#include "lyric/text/block_sink.h"

namespace kalvetta {

// Gives the converter one block to fill and writes it to the open file
// each time it is handed over, so that the file is written in large
// writes, of whole pages while lines fill the block to its end. The first
// failure stops all later writes. One sink serves the files of a run in
// turn and keeps its block.
class file_sink final : public block_sink {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 18;

  // Writes to `file`, which stays open and the caller's, from now on. With
  // `store_early`, the system is asked to store each block on the disk as
  // soon as it is written: for a file that is to replace another, the
  // rename then has little left to store.
  void start(output_file& file, bool store_early);
  // The first failure to write since start(), if any.
  const std::error_code& error() const { return error_; }

  std::span<char> block() override;
  bool hand_over(std::size_t used) override;

 private:
  output_file* file_ = nullptr;
  // Never cleared: a small file touches only the pages it fills.
  std::unique_ptr<char[]> block_;
  bool store_early_ = false;
  std::uint64_t written_ = 0;
  std::error_code error_;
};

}  // namespace kalvetta
