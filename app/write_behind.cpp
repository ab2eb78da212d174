#include "app/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "app/interrupt.h"
#include "lyric/spin_wait.h"

namespace kalvetta {

write_behind_file::write_behind_file(std::size_t block_size, bool spin)
    : block_size_(std::max<std::size_t>(block_size, 64)), spin_(spin) {}

write_behind_file::~write_behind_file() {
  close();
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
}

std::error_code write_behind_file::start(std::error_code opened) {
  error_.clear();
  stored_once_ = false;
  store_early_ = false;
  stored_ = 0;
  no_thread_ = false;
  return opened;
}

std::error_code write_behind_file::open(const std::filesystem::path& path) {
  close();
  return start(file_.open(path));
}

std::error_code write_behind_file::create_new(const std::filesystem::path& path) {
  close();
  return start(file_.create_new(path));
}

std::span<char> write_behind_file::block() {
  std::unique_ptr<char[]>& block = blocks_[filling_];
  // Never cleared: a small file touches only the pages it fills.
  if (!block) block.reset(new char[block_size_]);
  return {block.get(), block_size_};
}

void write_behind_file::store(const char* data, std::size_t size) {
  // The caller's errno is left as it was: it may still tell why a read failed.
  const int callers_errno = errno;
  const std::error_code error = file_.write(data, size);
  if (error && !error_) error_ = error;
  if (!error && store_early_) file_.start_storing(stored_, size);
  stored_ += size;
  errno = callers_errno;
}

bool write_behind_file::hand_over(std::size_t used) {
  std::unique_lock lock(mutex_);
  wait_spinning(lock, changed_, spin_, [this] { return pending_ == 0; });
  if (error_) return false;
  if (!thread_.joinable() && stored_once_ && !no_thread_) {
    try {
      // The thread never takes the interrupt signals, so that their handler
      // runs where the file names are kept.
      const interrupts_held held;
      thread_ = std::thread([this] { store_blocks(); });
    } catch (const std::system_error&) {
      no_thread_ = true;
    }
  }
  if (!stored_once_ || !thread_.joinable()) {
    stored_once_ = true;
    store(blocks_[filling_].get(), used);
    return !error_;
  }
  pending_ = used;
  filling_ = 1 - filling_;
  changed_.notify_all();
  return true;
}

bool write_behind_file::put(std::string_view bytes) {
  bool good = true;
  while (!bytes.empty()) {
    const std::span<char> to = block();
    const std::size_t size = std::min(to.size() - put_, bytes.size());
    std::memcpy(to.data() + put_, bytes.data(), size);
    bytes.remove_prefix(size);
    put_ += size;
    if (put_ == to.size()) good = hand_over(std::exchange(put_, 0));
    if (!good) return false;
  }
  return true;
}

void write_behind_file::store_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wait_spinning(lock, changed_, spin_, [this] { return pending_ != 0 || stopping_; });
    if (pending_ == 0) return;
    // The block not being filled is the one handed over.
    const char* const data = blocks_[1 - filling_].get();
    const std::size_t size = pending_;
    lock.unlock();
    store(data, size);
    lock.lock();
    pending_ = 0;
    changed_.notify_all();
  }
}

std::error_code write_behind_file::close() {
  // What is left of the bytes put; a failure to store it is kept in error_.
  if (put_ > 0) hand_over(std::exchange(put_, 0));
  std::unique_lock lock(mutex_);
  wait_spinning(lock, changed_, spin_, [this] { return pending_ == 0; });
  if (!file_.is_open()) return error_;
  const std::error_code error = file_.close();
  if (error && !error_) error_ = error;
  return error_;
}

}  // namespace kalvetta
