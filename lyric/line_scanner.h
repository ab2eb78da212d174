// Splits a byte stream into UST lines and finds the keys in each.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

#include "lyric/line_keys.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KALVETTA_SSE2 1
#endif

namespace kalvetta {

struct scanned_line {
  std::string_view text;  // the line without its line end
  std::string_view raw;   // the line with its line end, as read
  key_set keys = 0;       // the keys that `text` contains
};

// Reads a stream as lines: LF ends a line, a CR just before that LF belongs
// to the line end, and a last line without LF is a line too. Holds one block
// of input, or the longest line if that is larger.
class line_scanner {
 public:
  explicit line_scanner(std::istream& in, std::size_t block_size = std::size_t{1} << 18);

  // Goes through the input in order until it ends or a handler returns
  // false. Each run of plain lines (ended by CR LF, holding no key) goes to
  // plain(bytes) as read, line ends included; every other line goes to
  // handle(line). What they are given is valid only during the call. Returns
  // false when reading failed.
  template <class Handle, class Plain>
  bool scan(Handle&& handle, Plain&& plain);

 private:
  // Moves the unfinished line to the front and reads more behind it; false
  // when no more input came.
  bool refill();
  char* data() { return storage_.data() + front_padding; }
  std::size_t capacity() const { return storage_.size() - front_padding - back_padding; }

  static constexpr std::size_t front_padding = 16;
  static constexpr std::size_t back_padding = 64;

  std::istream& in_;
  std::vector<char> storage_;
  std::size_t begin_ = 0;  // start of the current line
  std::size_t scan_ = 0;   // first byte not yet scanned
  std::size_t end_ = 0;    // end of the bytes read
  key_set keys_ = 0;       // keys of the current line so far
  bool at_end_ = false;
  bool failed_ = false;
};

namespace detail {

// Bit i is set when p[i] is a LF or an '=', for the 64 bytes at `p`.
inline std::uint64_t newlines_and_equals(const char* p) {
#ifdef KALVETTA_SSE2
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i equals = _mm_set1_epi8('=');
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i hits =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, equals));
    mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    if (p[i] == '\n' || p[i] == '=') mask |= std::uint64_t{1} << i;
  }
  return mask;
#endif
}

}  // namespace detail

template <class Handle, class Plain>
bool line_scanner::scan(Handle&& handle, Plain&& plain) {
  // The hot loop works on copies of the members, which the compiler can keep
  // in registers. Plain lines from run to begin wait to be passed on whole.
  for (;;) {
    const char* const base = data();
    const std::size_t end = end_;
    std::size_t begin = begin_;
    std::size_t run = begin;
    std::size_t pos = scan_;
    key_set keys = keys_;
    while (pos < end) {
      const std::size_t count = std::min<std::size_t>(64, end - pos);
      std::uint64_t events = detail::newlines_and_equals(base + pos);
      if (count < 64) events &= (std::uint64_t{1} << count) - 1;
      while (events != 0) {
        const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(events));
        events &= events - 1;
        if (base[at] == '=') {
          keys |= keys_ending_at(base + at);
          continue;
        }
        const bool crlf = at > begin && base[at - 1] == '\r';
        if (keys == 0 && crlf) {
          begin = at + 1;
          continue;
        }
        if (run < begin && !plain(std::string_view(base + run, begin - run))) return !failed_;
        scanned_line line;
        line.raw = std::string_view(base + begin, at + 1 - begin);
        line.text = std::string_view(base + begin, at - begin - (crlf ? 1 : 0));
        line.keys = keys;
        keys = 0;
        begin = run = at + 1;
        if (!handle(line)) return !failed_;
      }
      pos += count;
    }
    if (run < begin && !plain(std::string_view(base + run, begin - run))) return !failed_;
    begin_ = begin;
    scan_ = pos;
    keys_ = keys;
    if (!refill()) break;
  }
  if (begin_ < end_) {
    scanned_line line;
    line.text = line.raw = std::string_view(data() + begin_, end_ - begin_);
    line.keys = keys_;
    handle(line);
  }
  return !failed_;
}

}  // namespace kalvetta
