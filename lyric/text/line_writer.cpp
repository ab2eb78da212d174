/*
 * Gathers lines in a block borrowed from a sink and hands the block over when it is full or flush
 * is called. Lines that fit are copied wide in the header; the slower paths here split text across
 * blocks or first give it the slack that wide copying reads.
 */
#include "lyric/text/line_writer.h"

#include <algorithm>
#include <charconv>

namespace kalvetta {
namespace {

constexpr std::size_t smallest_block = 16;

}  // namespace

line_writer::line_writer(block_sink& sink) : sink_(&sink) { take_block(); }

line_writer::line_writer(std::ostream& out, std::size_t block_size)
    : own_block_(new char[std::max(block_size, smallest_block) + slack]),
      own_sink_(std::make_unique<ostream_sink>(
          out, std::span<char>(own_block_.get(), std::max(block_size, smallest_block) + slack))),
      sink_(own_sink_.get()) {
  take_block();
}

void line_writer::take_block() {
  const std::span<char> block = sink_->block();
  block_ = block.data();
  // Held back so that a wide copy ending at the last usable byte still writes inside the block.
  block_size_ = block.size() - slack;
  used_ = 0;
}

void line_writer::put_large(std::string_view text) {
  // Only what fits is copied at a time, so a huge line passes through
  // blocks of the usual size.
  while (text.size() > block_size_ - used_) {
    const std::size_t part = block_size_ - used_;
    std::memcpy(block_ + used_, text.data(), part);
    used_ += part;
    text.remove_prefix(part);
    flush();
  }
  if (!text.empty()) std::memcpy(block_ + used_, text.data(), text.size());
  used_ += text.size();
}

void line_writer::slow_line(std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) put(part);
  // CR LF is written in one step, so both bytes must fit in the same block.
  if (!room_for(2)) flush();
  end_fitting_line();
}

void line_writer::copied_line(std::string_view a, std::string_view b) {
  copy_.assign(a).append(b);
  const std::size_t size = copy_.size();
  // Appending may move the buffer, so the view is made only afterwards.
  copy_.append(slack, '\0');
  line(std::string_view(copy_).substr(0, size));
}

void line_writer::number_line(std::string_view key, std::int32_t value) {
  char digits[16 + slack];
  const auto result = std::to_chars(digits, digits + 16, value);
  line(key, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

bool line_writer::flush() {
  if (used_ > 0) {
    // A failure is remembered for good, while writing goes on into a new block.
    if (!sink_->hand_over(used_)) good_ = false;
    take_block();
  }
  return good_;
}

}  // namespace kalvetta
