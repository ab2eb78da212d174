#include "app/write_behind.h"

#include <algorithm>
#include <cerrno>

namespace kalvetta {

write_behind_file::write_behind_file(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 64)) {
  // Blocks go to the system as they are, so a failure shows at once.
  file_.pubsetbuf(nullptr, 0);
}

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

int write_behind_file::open(const std::filesystem::path& path) {
  close();
  error_ = 0;
  stored_once_ = false;
  errno = 0;
  if (file_.open(path, std::ios::out | std::ios::binary | std::ios::trunc) == nullptr) {
    return errno != 0 ? errno : -1;
  }
  return 0;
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
  errno = 0;
  const auto length = static_cast<std::streamsize>(size);
  if (file_.sputn(data, length) != length && error_ == 0) error_ = errno != 0 ? errno : -1;
  errno = callers_errno;
}

bool write_behind_file::hand_over(std::size_t used) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return pending_ == 0; });
  if (error_ != 0) return false;
  if (!stored_once_) {
    stored_once_ = true;
    store(blocks_[filling_].get(), used);
    return error_ == 0;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { store_blocks(); });
  pending_ = used;
  filling_ = 1 - filling_;
  changed_.notify_all();
  return true;
}

bool write_behind_file::put(std::string_view bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return pending_ == 0; });
  if (error_ == 0) store(bytes.data(), bytes.size());
  stored_once_ = true;
  return error_ == 0;
}

void write_behind_file::store_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ != 0 || stopping_; });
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

int write_behind_file::close() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return pending_ == 0; });
  if (!file_.is_open()) return error_;
  errno = 0;
  if (file_.close() == nullptr && error_ == 0) error_ = errno != 0 ? errno : -1;
  return error_;
}

}  // namespace kalvetta
