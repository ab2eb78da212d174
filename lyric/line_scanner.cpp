#include "lyric/line_scanner.h"

#include <cstring>

namespace kalvetta {

line_scanner::line_scanner(std::istream& in, std::size_t block_size)
    : in_(in), storage_(front_padding + std::max<std::size_t>(block_size, 1) + back_padding) {
  // A LF before the data keeps keys_ending_at from matching before a line.
  std::fill_n(storage_.begin(), front_padding, '\n');
}

bool line_scanner::refill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(data(), data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity()) storage_.resize(front_padding + 2 * capacity() + back_padding);
  in_.read(data() + end_, static_cast<std::streamsize>(capacity() - end_));
  const auto got = static_cast<std::size_t>(in_.gcount());
  end_ += got;
  if (!in_) {
    at_end_ = true;
    failed_ = in_.bad();
  }
  return got > 0;
}

}  // namespace kalvetta
