// Splits a byte stream into UST lines.
#pragma once

#include <cstddef>
#include <istream>
#include <string_view>
#include <vector>

namespace kalvetta {

// Yields the lines of a stream: LF ends a line, a CR just before that LF
// belongs to the line end, and a last line without LF is a line too. Holds
// one block of input, or the longest line if that is larger.
class line_reader {
 public:
  explicit line_reader(std::istream& in, std::size_t block_size = std::size_t{1} << 16);

  // Sets `line` to the next line, valid until the next call; false at the
  // end of the input or when reading failed.
  bool next(std::string_view& line);

  // True when the input ended through a read error rather than at its end.
  bool failed() const { return failed_; }

 private:
  // Reads more input behind the unread bytes; false when none came.
  bool fill();

  std::istream& in_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;    // first unread byte
  std::size_t scanned_ = 0;  // bytes from begin_ known to hold no LF
  std::size_t end_ = 0;      // end of the bytes read
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace kalvetta
