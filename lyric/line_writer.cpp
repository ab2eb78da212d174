#include "lyric/line_writer.h"

#include <charconv>

namespace kalvetta {

line_writer::line_writer(std::ostream& out, std::size_t block_size)
    : out_(out),
      block_size_(block_size < 16 ? 16 : block_size),
      own_block_(new char[block_size_]),
      block_(own_block_.get()) {}

line_writer::line_writer(std::ostream& out, std::span<char> block)
    : out_(out), block_size_(block.size()), block_(block.data()) {}

void line_writer::put_large(std::string_view text) {
  flush();
  if (text.size() >= block_size_) {
    // A huge line goes straight through instead of growing the block.
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    good_ = !out_.fail();
    return;
  }
  std::memcpy(block_, text.data(), text.size());
  used_ = text.size();
}

void line_writer::number_line(std::string_view key, std::int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  put(key);
  put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  end_line();
}

bool line_writer::flush() {
  if (used_ > 0) {
    out_.write(block_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }
  good_ = !out_.fail();
  return good_;
}

}  // namespace kalvetta
