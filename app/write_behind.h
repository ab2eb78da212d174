// An output file whose blocks are stored by a thread of its own, so that the
// system's work of storing one block overlaps with filling the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "app/platform.h"
#include "lyric/block_sink.h"

namespace kalvetta {

// A sink that writes to one file at a time. The first block of a file is
// stored at once, so a small file needs no second thread; later blocks are
// stored by the thread while the other block fills, or at once as well when
// no thread can be started. The first error stops all later writes and is
// kept for close().
class write_behind_file final : public block_sink {
 public:
  // Large enough that a write costs the system little more than its bytes.
  static constexpr std::size_t default_block_size = std::size_t{1} << 18;

  // With `spin`, each side waits for the other as wait_spinning does.
  explicit write_behind_file(std::size_t block_size = default_block_size, bool spin = false);
  ~write_behind_file() override;
  write_behind_file(const write_behind_file&) = delete;
  write_behind_file& operator=(const write_behind_file&) = delete;

  // Creates or empties the file; on failure returns why.
  std::error_code open(const std::filesystem::path& path);
  // Creates the file, which must not exist yet (see output_file::create_new).
  std::error_code create_new(const std::filesystem::path& path);
  // Waits until every byte is stored and closes the file; returns the first
  // failure, if any.
  std::error_code close();
  // Has the system store each block of the open file on the disk as soon as
  // it is written, for a file that is to replace another: the rename then
  // has little left to store, and the storing overlaps the conversion.
  void store_early() { store_early_ = true; }

  std::span<char> block() override;
  bool hand_over(std::size_t used) override;
  // Copies `bytes` into the blocks, handing each over once it is full, so
  // that the file is written in whole blocks, where the system writes
  // fastest. A file is written through put() or through hand_over(), not
  // both; a failure may show only at the next full block or at close().
  bool put(std::string_view bytes) override;

 private:
  std::error_code start(std::error_code opened);
  void store(const char* data, std::size_t size);
  void store_blocks();

  output_file file_;
  std::size_t block_size_;
  const bool spin_;
  std::unique_ptr<char[]> blocks_[2];
  int filling_ = 0;           // the block that block() gives
  bool stored_once_ = false;  // whether the file's first block is stored
  std::size_t put_ = 0;       // bytes put into the block being filled
  bool store_early_ = false;
  std::uint64_t stored_ = 0;  // bytes of the file written so far
  std::size_t pending_ = 0;   // bytes of the other block for the thread to store
  bool no_thread_ = false;    // whether starting the thread failed for this file
  std::error_code error_;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace kalvetta
