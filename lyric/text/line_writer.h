// Collects UST output lines and hands them on in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "lyric/text/block_sink.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace kalvetta {

// Writes lines, each ended with CR LF whatever the input used, into the
// blocks of a sink. It copies in wide steps without looking at the exact
// length first, so every view handed to it must be followed by at least
// `line_writer::slack` readable bytes (see padded_text).
class line_writer {
 public:
  static constexpr std::size_t slack = 32;

  explicit line_writer(block_sink& sink);
  // Writes to `out` through a block of its own.
  explicit line_writer(std::ostream& out, std::size_t block_size = std::size_t{1} << 16);
  line_writer(const line_writer&) = delete;
  line_writer& operator=(const line_writer&) = delete;

  // Writes the concatenation of the parts as one line.
  void line(std::string_view a) {
    if (!room_for(a.size() + 2)) return slow_line({a});
    put_fitting(a);
    end_fitting_line();
  }
  void line(std::string_view a, std::string_view b) {
    if (!room_for(a.size() + b.size() + 2)) return slow_line({a, b});
    put_fitting(a);
    put_fitting(b);
    end_fitting_line();
  }
  void line(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    if (!room_for(a.size() + b.size() + c.size() + d.size() + 2)) return slow_line({a, b, c, d});
    put_fitting(a);
    put_fitting(b);
    put_fitting(c);
    put_fitting(d);
    end_fitting_line();
  }

  // Writes the concatenation of `a` and `b` as one line through a copy of
  // them, for texts that are not followed by the slack.
  void copied_line(std::string_view a, std::string_view b = {});

  // Writes bytes that already end with CR LF, such as input lines copied
  // with their line ends.
  void raw(std::string_view lines) { put(lines); }
  // raw() for bytes with no slack behind them, copied exactly.
  void copied_raw(std::string_view lines) { put_large(lines); }

  // Writes `key` followed by `value` in decimal as one line ("Length=120").
  void number_line(std::string_view key, std::int32_t value);

  // Hands all collected lines to the sink; false if the output has failed.
  bool flush();

  // False once the sink has failed to take a block.
  bool good() const { return good_; }

 private:
  bool room_for(std::size_t size) const { return size <= block_size_ - used_; }
  void put(std::string_view text) {
    if (!room_for(text.size())) return put_large(text);
    put_fitting(text);
  }
  void put_fitting(std::string_view text) {
    copy_wide(block_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void end_fitting_line() {
    std::memcpy(block_ + used_, "\r\n", 2);
    used_ += 2;
  }
  // A line that does not fit the rest of the block.
  void slow_line(std::initializer_list<std::string_view> parts);
  // Copies `size` bytes in steps of `slack`, so up to slack - 1 bytes past
  // them are read and written too; no call, and no branch on the length
  // but the loop's own.
  static void copy_wide(char* to, const char* from, std::size_t size) {
    for (std::size_t done = 0; done < size; done += slack) {
#if defined(__SSE2__) || defined(_M_X64)
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done + 16), high);
#else
      std::memcpy(to + done, from + done, slack);
#endif
    }
  }
  void put_large(std::string_view text);
  void take_block();

  std::string copy_;  // for copied_line, kept from line to line
  std::unique_ptr<char[]> own_block_;
  std::unique_ptr<ostream_sink> own_sink_;
  block_sink* sink_;
  char* block_ = nullptr;
  std::size_t block_size_ = 0;  // what may be filled: the block less the slack
  std::size_t used_ = 0;
  bool good_ = true;
};

// A constant text stored with the slack that line_writer reads past it.
template <std::size_t N>
class padded_text {
 public:
  consteval padded_text(const char (&text)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) bytes_[i] = text[i];
  }
  constexpr std::string_view view() const { return {bytes_, N - 1}; }

 private:
  char bytes_[N - 1 + line_writer::slack]{};
};

}  // namespace kalvetta
