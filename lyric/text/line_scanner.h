// Splits an input into UST lines and finds the keys in each.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "lyric/text/byte_source.h"
#include "lyric/text/chunk_masks.h"
#include "lyric/text/line_keys.h"

namespace kalvetta {

struct scanned_line {
  std::string_view text;  // the line without its line end
  std::string_view raw;   // the line with its line end, as read
  key_set keys = 0;       // the keys that `text` contains
  // Where what has been read ends, behind the line: the lines after it
  // up to there may be looked at ahead; null for the input's last line.
  const char* read_end = nullptr;
};

// Reads an input as lines: LF ends a line, a CR just before that LF belongs
// to the line end, and a last line without LF is a line too. Holds one block
// of input, or the longest line if that is larger.
class line_scanner {
 public:
  // The number of readable bytes that follow every view it hands out.
  static constexpr std::size_t slack = 64;

  explicit line_scanner(std::size_t block_size = std::size_t{1} << 20);

  // Goes through `in` from where it stands until it ends or a handler returns
  // false. Each run of plain lines (ended by CR LF, holding no key) goes to
  // plain(bytes) as read, line ends included; every other line goes to
  // handle(line). What they are given stays valid until moving() is called,
  // just before the block is moved or read into again, or until the next
  // scan. Returns false when reading failed. One scanner can read many
  // inputs in turn and keeps its block from one to the next.
  template <class Handle, class Plain, class Moving>
  bool scan(byte_source& in, Handle&& handle, Plain&& plain, Moving&& moving);

  // Frees a block grown beyond its first size for a long line; the next scan
  // starts with a block of the first size again.
  void give_back();

 private:
  // Passes on the whole lines of base[begin, end); returns where the
  // unfinished line after them starts, or `stopped` if a handler returned
  // false.
  template <class Handle, class Plain>
  static std::size_t scan_whole_lines(const char* base, std::size_t begin, std::size_t end,
                                      Handle& handle, Plain& plain);
  // Passes on the last line of an input, which has no LF.
  template <class Handle>
  static void pass_last_line(std::string_view text, Handle& handle);

  static constexpr std::size_t stopped = static_cast<std::size_t>(-1);

  // Moves the unfinished line to the front and reads more behind it; false
  // when no more input came.
  bool refill();
  // Makes room for `capacity` bytes of input, keeping those read so far.
  void reserve(std::size_t capacity);
  char* data() { return storage_.get() + front_padding; }

  static constexpr std::size_t front_padding = 16;
  static constexpr std::size_t back_padding = slack;

  byte_source* in_ = nullptr;
  // Left uninitialised: a small file touches only the pages it fills.
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t block_size_;
  std::size_t begin_ = 0;  // start of the first line not yet passed on
  std::size_t end_ = 0;    // end of the bytes read
  bool at_end_ = false;
  bool failed_ = false;
};

namespace detail {

// The bits below `bit` (0 to 63).
inline std::uint64_t below(std::size_t bit) { return (std::uint64_t{1} << bit) - 1; }
// The bits above `bit` (0 to 63).
inline std::uint64_t above(std::size_t bit) { return ~((std::uint64_t{2} << bit) - 1); }

inline std::size_t lowest(std::uint64_t mask) {
  return static_cast<std::size_t>(std::countr_zero(mask));
}
// One past the highest set bit.
inline std::size_t past_highest(std::uint64_t mask) {
  return 64 - static_cast<std::size_t>(std::countl_zero(mask));
}

}  // namespace detail

template <class Handle, class Plain, class Moving>
bool line_scanner::scan(byte_source& in, Handle&& handle, Plain&& plain, Moving&& moving) {
  in_ = &in;
  begin_ = end_ = 0;
  at_end_ = failed_ = false;
  if (!storage_) reserve(block_size_);
  for (;;) {
    const std::size_t rest = scan_whole_lines(data(), begin_, end_, handle, plain);
    if (rest == stopped) return !failed_;
    // The unfinished line is scanned again from its start once more input
    // has been read behind it.
    begin_ = rest;
    moving();
    if (!refill()) break;
  }
  if (begin_ < end_) pass_last_line(std::string_view(data() + begin_, end_ - begin_), handle);
  return !failed_;
}

template <class Handle>
void line_scanner::pass_last_line(std::string_view text, Handle& handle) {
  scanned_line line;
  line.text = line.raw = text;
  line.keys = find_keys(text);
  handle(line);
}

template <class Handle, class Plain>
std::size_t line_scanner::scan_whole_lines(const char* const base, std::size_t begin,
                                           const std::size_t end, Handle& handle, Plain& plain) {
  using namespace detail;
  // Only lines that hold a key or end in a bare LF are looked at one by one;
  // the plain lines between them are found from the masks alone and passed
  // on as one run. The hot loop keeps its state in locals.
  std::size_t run = begin;         // start of the plain lines not yet passed on
  std::size_t line_start = begin;  // start of the line after the last LF seen
  bool in_line = false;            // inside a line that holds a key
  key_set keys = 0;
  const auto keys_at = [&](std::size_t pos, std::uint64_t candidates) {
    for (; candidates != 0; candidates &= candidates - 1) {
      keys |= keys_ending_at(base + pos + lowest(candidates));
    }
  };
  // Passes on the plain lines before the current line, then the line,
  // which ends with the LF at `at`.
  const auto pass_line = [&](std::size_t at) {
    if (run < line_start && !plain(std::string_view(base + run, line_start - run))) return false;
    scanned_line line;
    line.raw = std::string_view(base + line_start, at + 1 - line_start);
    const bool crlf = at > line_start && base[at - 1] == '\r';
    line.text = std::string_view(base + line_start, at - line_start - (crlf ? 1 : 0));
    line.read_end = base + end;
    line.keys = keys;
    keys = 0;
    in_line = false;
    run = line_start = at + 1;
    return handle(line);
  };
  // The masks are found for a batch of chunks at a time, in one call.
  constexpr std::size_t batch_size = 64;
  chunk_masks batch[batch_size];
  std::size_t in_batch = batch_size;
  for (std::size_t pos = begin; pos < end; pos += 64) {
    if (in_batch == batch_size) {
      find_masks(base + pos, std::min(batch_size, (end - pos + 63) / 64), batch);
      in_batch = 0;
    }
    chunk_masks m = batch[in_batch++];
    if (end - pos < 64) {
      const std::uint64_t valid = below(end - pos);
      m.newlines &= valid;
      m.bare_lf &= valid;
      m.candidates &= valid;
    }
    std::uint64_t events = m.candidates | m.bare_lf;
    if (in_line) {
      if (m.newlines == 0) {
        keys_at(pos, m.candidates);
        continue;
      }
      const std::size_t line_end = lowest(m.newlines);
      keys_at(pos, m.candidates & below(line_end));
      if (!pass_line(pos + line_end)) return stopped;
      events &= above(line_end);
    }
    while (events != 0) {
      const std::size_t bit = lowest(events);
      const std::uint64_t earlier = m.newlines & below(bit);
      if (earlier != 0) line_start = pos + past_highest(earlier);
      if ((m.bare_lf >> bit) & 1) {
        if (!pass_line(pos + bit)) return stopped;
        events &= events - 1;
        continue;
      }
      keys = keys_ending_at(base + pos + bit);
      if (keys == 0) {
        events &= events - 1;
        continue;
      }
      const std::uint64_t later = m.newlines & above(bit);
      if (later == 0) {
        keys_at(pos, m.candidates & above(bit));
        in_line = true;
        break;
      }
      const std::size_t line_end = lowest(later);
      keys_at(pos, m.candidates & above(bit) & below(line_end));
      if (!pass_line(pos + line_end)) return stopped;
      events &= above(line_end);
    }
    if (!in_line && m.newlines != 0) line_start = pos + past_highest(m.newlines);
  }
  if (run < line_start && !plain(std::string_view(base + run, line_start - run))) return stopped;
  return line_start;
}

}  // namespace kalvetta
