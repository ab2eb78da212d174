#include "lyric/line_scanner.h"

#include <algorithm>
#include <cstring>

namespace kalvetta {

line_scanner::line_scanner(std::size_t block_size)
    : read_size_(std::max<std::size_t>(block_size, 1)),
      // Lines are short, so a small room carries them; small blocks, used
      // by tests, get a small room so that long lines take the other way.
      room_(std::clamp<std::size_t>(read_size_ / 16, 16, 4096)) {
  for (block& b : blocks_) b = make_block(room_ + read_size_);
}

line_scanner::block line_scanner::make_block(std::size_t size) {
  block b;
  b.storage.reset(new char[front_padding + size + back_padding]);
  // Bytes before the data are read by the scanner's wide loads and key
  // checks at the first line; a LF there matches nothing.
  std::fill_n(b.storage.get(), front_padding, '\n');
  b.size = size;
  return b;
}

void line_scanner::start_read() {
  in_->start(blocks_[1 - current_].data() + room_, read_size_);
  reading_ = true;
}

std::size_t line_scanner::finish_read() {
  const std::size_t got = in_->finish();
  reading_ = false;
  if (in_->failed()) failed_ = true;
  return got;
}

bool line_scanner::refill() {
  if (!reading_) return false;
  const std::size_t tail = end_ - begin_;
  const std::size_t got = finish_read();
  if (got == 0) return false;
  block& next = blocks_[1 - current_];
  if (tail < room_) {
    // The unfinished line goes just before the new bytes, with a LF before it.
    char* const to = next.data() + room_ - tail;
    std::memcpy(to, data() + begin_, tail);
    to[-1] = '\n';
    current_ = 1 - current_;
    begin_ = room_ - tail;
    end_ = room_ + got;
  } else {
    // A line longer than the room stays where it is, in a block grown as
    // needed, and the new bytes are put behind it: each byte of it is
    // copied a bounded number of times however long it grows.
    make_room(tail + got);
    std::memcpy(data() + end_, next.data() + room_, got);
    end_ += got;
  }
  start_read();
  return true;
}

void line_scanner::make_room(std::size_t size) {
  const std::size_t tail = end_ - begin_;
  block& b = blocks_[current_];
  if (room_ + size > b.size) {
    std::size_t grown = b.size;
    while (grown < room_ + size) grown *= 2;
    block bigger = make_block(grown);
    std::memcpy(bigger.data() + room_, b.data() + begin_, tail);
    b = std::move(bigger);
  } else {
    std::memmove(b.data() + room_, b.data() + begin_, tail);
  }
  b.data()[room_ - 1] = '\n';
  begin_ = room_;
  end_ = room_ + tail;
}

}  // namespace kalvetta
