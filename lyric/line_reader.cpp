#include "lyric/line_reader.h"

#include <cstring>

namespace kalvetta {

line_reader::line_reader(std::istream& in, std::size_t block_size)
    : in_(in), buffer_(block_size == 0 ? 1 : block_size) {}

bool line_reader::next(std::string_view& line) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const auto* lf =
        static_cast<const char*>(std::memchr(start + scanned_, '\n', end_ - begin_ - scanned_));
    if (lf != nullptr) {
      auto size = static_cast<std::size_t>(lf - start);
      begin_ += size + 1;
      scanned_ = 0;
      if (size > 0 && start[size - 1] == '\r') --size;
      line = std::string_view(start, size);
      return true;
    }
    scanned_ = end_ - begin_;
    if (!fill()) {
      if (begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
  }
}

bool line_reader::fill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
  const auto got = static_cast<std::size_t>(in_.gcount());
  end_ += got;
  if (!in_) {
    at_end_ = true;
    failed_ = in_.bad();
  }
  return got > 0;
}

}  // namespace kalvetta
