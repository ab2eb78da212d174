#include "app/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kalvetta {

write_behind_buf::write_behind_buf(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)) {}

write_behind_buf::~write_behind_buf() { close(); }

int write_behind_buf::open(const std::filesystem::path& path) {
  errno = 0;
  if (file_.open(path, std::ios::out | std::ios::binary | std::ios::trunc) == nullptr) {
    return errno != 0 ? errno : -1;
  }
  error_ = 0;
  return 0;
}

void write_behind_buf::wait_until_idle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return pending_ == 0; });
}

std::streamsize write_behind_buf::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    std::unique_lock lock(mutex_);
    wait_until_idle(lock);
    if (error_ != 0) break;
    if (!block_) block_.reset(new char[block_size_]);
    if (!thread_.joinable()) thread_ = std::thread([this] { store_blocks(); });
    const auto size = std::min(static_cast<std::size_t>(n - done), block_size_);
    std::memcpy(block_.get(), s + done, size);
    pending_ = size;
    done += static_cast<std::streamsize>(size);
    changed_.notify_all();
  }
  return done;
}

write_behind_buf::int_type write_behind_buf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

void write_behind_buf::store_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ != 0 || stopping_; });
    if (pending_ == 0) return;
    const auto size = static_cast<std::streamsize>(pending_);
    lock.unlock();
    errno = 0;
    const bool stored = file_.sputn(block_.get(), size) == size;
    const int cause = errno;
    lock.lock();
    if (!stored && error_ == 0) error_ = cause != 0 ? cause : -1;
    pending_ = 0;
    changed_.notify_all();
  }
}

int write_behind_buf::close() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    thread_.join();
    stopping_ = false;
  }
  if (!file_.is_open()) return error_;
  errno = 0;
  if (file_.close() == nullptr && error_ == 0) error_ = errno != 0 ? errno : -1;
  return error_;
}

}  // namespace kalvetta
