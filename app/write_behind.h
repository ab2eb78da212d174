// An output file whose blocks are stored by a thread of its own, so that the
// system's work of storing one block overlaps with filling the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "lyric/block_sink.h"

namespace kalvetta {

// A sink that writes to one file at a time. The first block of a file is
// stored at once, so a small file needs no second thread; later blocks are
// stored by the thread while the other block fills. The first error stops
// all later writes and is kept for close().
class write_behind_file final : public block_sink {
 public:
  explicit write_behind_file(std::size_t block_size = std::size_t{1} << 19);
  ~write_behind_file() override;
  write_behind_file(const write_behind_file&) = delete;
  write_behind_file& operator=(const write_behind_file&) = delete;

  // Creates or empties the file; on failure returns the errno of the cause.
  int open(const std::filesystem::path& path);
  // Waits until every byte is stored and closes the file; returns the errno
  // of the first failure, 0 if none, or -1 if the cause is not known.
  int close();

  std::span<char> block() override;
  bool hand_over(std::size_t used) override;
  // Stores `bytes` on the caller's thread, after the blocks handed over.
  bool put(std::string_view bytes) override;

 private:
  void store(const char* data, std::size_t size);
  void store_blocks();

  std::filebuf file_;
  std::size_t block_size_;
  std::unique_ptr<char[]> blocks_[2];
  int filling_ = 0;           // the block that block() gives
  bool stored_once_ = false;  // whether the file's first block is stored
  std::size_t pending_ = 0;   // bytes of the other block for the thread to store
  int error_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace kalvetta
