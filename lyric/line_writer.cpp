#include "lyric/line_writer.h"

#include <charconv>

namespace kalvetta {

line_writer::line_writer(std::ostream& out, std::size_t block_size)
    : out_(out), block_size_(block_size) {
  pending_.reserve(block_size_ + 64);
}

void line_writer::put(std::string_view text) {
  if (text.size() >= block_size_) {
    // A huge line goes straight through instead of growing the block.
    flush();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    return;
  }
  pending_.append(text);
}

void line_writer::end_line() {
  pending_.append("\r\n");
  if (pending_.size() >= block_size_) flush();
}

void line_writer::line(std::string_view a) {
  put(a);
  end_line();
}

void line_writer::line(std::string_view a, std::string_view b) {
  put(a);
  put(b);
  end_line();
}

void line_writer::line(std::string_view a, std::string_view b, std::string_view c,
                       std::string_view d) {
  put(a);
  put(b);
  put(c);
  put(d);
  end_line();
}

void line_writer::number_line(std::string_view key, std::int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  put(key);
  put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  end_line();
}

bool line_writer::flush() {
  if (!pending_.empty()) {
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
  }
  return !out_.fail();
}

}  // namespace kalvetta
