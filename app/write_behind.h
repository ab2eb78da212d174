// An output file whose blocks are stored by a thread of its own, so that the
// system's work of storing one block overlaps with making the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <thread>

namespace kalvetta {

// A stream buffer that hands each write to a second thread and returns at
// once; the first error stops all later writes and is kept for close().
class write_behind_buf : public std::streambuf {
 public:
  explicit write_behind_buf(std::size_t block_size = std::size_t{1} << 19);
  ~write_behind_buf() override;
  write_behind_buf(const write_behind_buf&) = delete;
  write_behind_buf& operator=(const write_behind_buf&) = delete;

  // Creates or empties the file; on failure returns the errno of the cause.
  int open(const std::filesystem::path& path);
  // Waits until every byte is stored and closes the file; returns the errno
  // of the first failure, 0 if none, or -1 if the cause is not known.
  int close();

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int_type overflow(int_type c) override;

 private:
  void store_blocks();
  void wait_until_idle(std::unique_lock<std::mutex>& lock);

  std::filebuf file_;
  std::size_t block_size_;
  std::unique_ptr<char[]> block_;
  std::size_t pending_ = 0;  // bytes in block_ that the thread is to store
  int error_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace kalvetta
