#include "lyric/text/line_scanner.h"

#include <algorithm>
#include <cstring>

namespace kalvetta {

line_scanner::line_scanner(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)) {
  reserve(block_size_);
}

void line_scanner::give_back() {
  if (capacity_ <= block_size_) return;
  // Freed before the small block is asked for, which may then fail too; the
  // next scan asks again.
  storage_.reset();
  capacity_ = begin_ = end_ = 0;
  reserve(block_size_);
}

void line_scanner::reserve(std::size_t capacity) {
  std::unique_ptr<char[]> storage(new char[front_padding + capacity + back_padding]);
  // A LF before the data keeps keys_ending_at from matching before a line,
  // and the padding behind it lets a chunk be loaded whole.
  std::fill_n(storage.get(), front_padding, '\n');
  if (end_ > 0) std::memcpy(storage.get() + front_padding, data(), end_);
  storage_ = std::move(storage);
  capacity_ = capacity;
}

bool line_scanner::refill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(data(), data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) reserve(2 * capacity_);
  const std::optional<std::size_t> got = in_->read(data() + end_, capacity_ - end_);
  if (!got || *got == 0) {
    at_end_ = true;
    failed_ = !got;
    return false;
  }
  end_ += *got;
  return true;
}

}  // namespace kalvetta
