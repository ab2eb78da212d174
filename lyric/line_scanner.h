// Splits a byte stream into UST lines and finds the keys in each.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string_view>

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
  explicit line_scanner(std::size_t block_size = std::size_t{1} << 20);

  // Goes through `in` from where it stands until it ends or a handler returns
  // false. Each run of plain lines (ended by CR LF, holding no key) goes to
  // plain(bytes) as read, line ends included; every other line goes to
  // handle(line). What they are given is valid only during the call. Returns
  // false when reading failed.
  // The block of the last input is reused for the next.
  template <class Handle, class Plain>
  bool scan(std::istream& in, Handle&& handle, Plain&& plain);

 private:
  // Moves the unfinished line to the front and reads more behind it; false
  // when no more input came.
  bool refill();
  // Makes room for `capacity` bytes of input, keeping those read so far.
  void reserve(std::size_t capacity);
  char* data() { return storage_.get() + front_padding; }

  static constexpr std::size_t front_padding = 16;
  static constexpr std::size_t back_padding = 64;

  std::istream* in_ = nullptr;
  // Left uninitialised: a small file touches only the pages it fills.
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // start of the first line not yet passed on
  std::size_t end_ = 0;    // end of the bytes read
  bool at_end_ = false;
  bool failed_ = false;
};

namespace detail {

// Bit i of each mask stands for byte i of a 64-byte chunk.
struct chunk_masks {
  std::uint64_t newlines = 0;
  std::uint64_t returns = 0;
  std::uint64_t equals = 0;
  std::uint64_t key_ends = 0;  // the last letters of the keys: 'm', 'h', 'y', 'c'
};

inline chunk_masks scan_chunk(const char* p) {
  chunk_masks m;
#ifdef KALVETTA_SSE2
  const auto bits = [](__m128i hits, int i) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
  };
  for (int i = 0; i < 4; ++i) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    m.newlines |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('\n')), i);
    m.returns |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('\r')), i);
    m.equals |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('=')), i);
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('m')), _mm_cmpeq_epi8(b, _mm_set1_epi8('h'))),
        _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('y')), _mm_cmpeq_epi8(b, _mm_set1_epi8('c'))));
    m.key_ends |= bits(ends, i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (p[i]) {
      case '\n':
        m.newlines |= bit;
        break;
      case '\r':
        m.returns |= bit;
        break;
      case '=':
        m.equals |= bit;
        break;
      case 'm':
      case 'h':
      case 'y':
      case 'c':
        m.key_ends |= bit;
        break;
      default:
        break;
    }
  }
#endif
  return m;
}

// The bits at and above `bit` (0 to 64).
inline std::uint64_t from_bit(std::size_t bit) { return bit >= 64 ? 0 : ~std::uint64_t{0} << bit; }

}  // namespace detail

template <class Handle, class Plain>
bool line_scanner::scan(std::istream& in, Handle&& handle, Plain&& plain) {
  in_ = &in;
  begin_ = end_ = 0;
  at_end_ = failed_ = false;
  // Only lines that hold a key or end in a bare LF are looked at one by one;
  // the plain lines between them are found from the masks alone and passed
  // on as one run. The hot loop keeps its state in locals.
  for (;;) {
    const char* const base = data();
    const std::size_t end = end_;
    std::size_t run = begin_;         // start of the plain lines not yet passed on
    std::size_t line_start = begin_;  // start of the line after the last LF seen
    bool in_line = false;             // inside a line that goes to handle
    key_set keys = 0;
    std::uint64_t carry_return = 0;   // the byte before the chunk is a CR
    std::uint64_t carry_key_end = 0;  // the byte before the chunk ends a key name
    const auto pass_line = [&](std::size_t at) {
      if (run < line_start && !plain(std::string_view(base + run, line_start - run))) return false;
      scanned_line line;
      line.raw = std::string_view(base + line_start, at + 1 - line_start);
      const bool crlf = at > line_start && base[at - 1] == '\r';
      line.text = std::string_view(base + line_start, at - line_start - (crlf ? 1 : 0));
      line.keys = keys;
      keys = 0;
      in_line = false;
      run = line_start = at + 1;
      return handle(line);
    };
    for (std::size_t pos = begin_; pos < end; pos += 64) {
      const detail::chunk_masks m = detail::scan_chunk(base + pos);
      const std::uint64_t valid =
          end - pos >= 64 ? ~std::uint64_t{0} : ~detail::from_bit(end - pos);
      const std::uint64_t newlines = m.newlines & valid;
      const std::uint64_t bare_lf = newlines & ~((m.returns << 1) | carry_return);
      const std::uint64_t candidates = m.equals & valid & ((m.key_ends << 1) | carry_key_end);
      carry_return = m.returns >> 63;
      carry_key_end = m.key_ends >> 63;
      std::uint64_t cursor = ~std::uint64_t{0};  // bits not yet dealt with
      for (;;) {
        if (in_line) {
          const std::uint64_t line_end = newlines & cursor;
          const std::uint64_t before_end = line_end != 0 ? (line_end & (0 - line_end)) - 1 : cursor;
          for (std::uint64_t c = candidates & cursor & before_end; c != 0; c &= c - 1) {
            keys |= keys_ending_at(base + pos + static_cast<std::size_t>(std::countr_zero(c)));
          }
          if (line_end == 0) break;
          const auto bit = static_cast<std::size_t>(std::countr_zero(line_end));
          cursor = detail::from_bit(bit + 1);
          if (!pass_line(pos + bit)) return !failed_;
          continue;
        }
        const std::uint64_t event = (candidates | bare_lf) & cursor;
        if (event == 0) break;
        const auto bit = static_cast<std::size_t>(std::countr_zero(event));
        const std::uint64_t earlier = newlines & cursor & ~detail::from_bit(bit);
        if (earlier != 0)
          line_start = pos + 64 - static_cast<std::size_t>(std::countl_zero(earlier));
        cursor = detail::from_bit(bit + 1);
        if ((bare_lf >> bit) & 1) {
          if (!pass_line(pos + bit)) return !failed_;
          continue;
        }
        keys = keys_ending_at(base + pos + bit);
        in_line = keys != 0;
      }
      if (!in_line && (newlines & cursor) != 0) {
        line_start = pos + 64 - static_cast<std::size_t>(std::countl_zero(newlines & cursor));
      }
    }
    if (run < line_start && !plain(std::string_view(base + run, line_start - run))) return !failed_;
    // The unfinished line is scanned again from its start once more input
    // has been read behind it.
    begin_ = line_start;
    if (!refill()) break;
  }
  if (begin_ < end_) {
    scanned_line line;
    line.text = line.raw = std::string_view(data() + begin_, end_ - begin_);
    line.keys = find_keys(line.text);
    handle(line);
  }
  return !failed_;
}

}  // namespace kalvetta
