// Collects UST output lines and hands them on in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>

#include "lyric/block_sink.h"

namespace kalvetta {

// Writes lines, each ended with CR LF whatever the input used, into the
// blocks of a sink.
class line_writer {
 public:
  explicit line_writer(block_sink& sink);
  // Writes to `out` through a block of its own.
  explicit line_writer(std::ostream& out, std::size_t block_size = std::size_t{1} << 16);
  line_writer(const line_writer&) = delete;
  line_writer& operator=(const line_writer&) = delete;

  // Writes the concatenation of the parts as one line.
  void line(std::string_view a) {
    put(a);
    end_line();
  }
  void line(std::string_view a, std::string_view b) {
    put(a);
    put(b);
    end_line();
  }
  void line(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    put(a);
    put(b);
    put(c);
    put(d);
    end_line();
  }

  // Writes bytes that already end with CR LF, such as input lines copied
  // with their line ends.
  void raw(std::string_view lines) { put(lines); }

  // Writes `key` followed by `value` in decimal as one line ("Length=120").
  void number_line(std::string_view key, std::int32_t value);

  // Hands all collected lines to the sink; false if the output has failed.
  bool flush();

  // False once the sink has failed to take a block.
  bool good() const { return good_; }

 private:
  void put(std::string_view text) {
    if (text.size() > block_size_ - used_) {
      put_large(text);
      return;
    }
    // An empty view may carry a null pointer, which memcpy must not get.
    if (!text.empty()) std::memcpy(block_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void end_line() { put("\r\n"); }
  void put_large(std::string_view text);
  void take_block();

  std::unique_ptr<char[]> own_block_;
  std::unique_ptr<ostream_sink> own_sink_;
  block_sink* sink_;
  char* block_ = nullptr;
  std::size_t block_size_ = 0;
  std::size_t used_ = 0;
  bool good_ = true;
};

}  // namespace kalvetta
