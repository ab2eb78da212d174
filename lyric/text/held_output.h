// Output lines kept back until what comes after them is known, then written
// in one piece.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "lyric/text/block_sink.h"
#include "lyric/text/line_writer.h"

namespace kalvetta {

// Lines written through writer() are held until write_into() passes them
// on. A copy holds the lines its original had handed to its sink (size(),
// write_into() and take() hand them all over), not those still in the
// writer's block.
class held_output {
 public:
  held_output() : writer_(sink_) {}
  held_output(const held_output& other) : sink_(other.sink_), writer_(sink_) {}
  held_output& operator=(const held_output& other) {
    sink_.bytes = other.sink_.bytes;
    return *this;
  }

  // The writer of held lines.
  line_writer& writer() { return writer_; }
  // The number of bytes held, once the writer is flushed.
  std::size_t size() {
    writer_.flush();
    return sink_.bytes.size();
  }
  // Writes every held line into `out`, then holds none.
  void write_into(line_writer& out) {
    write_into(out, {}, [](std::size_t) {});
  }
  // The same, calling `at_cut(i)` where the held bytes reach `cuts[i]`
  // (ascending offsets, each at the start of a line), so that it can write
  // lines of its own there.
  template <class AtCut>
  void write_into(line_writer& out, std::span<const std::size_t> cuts, AtCut&& at_cut) {
    writer_.flush();
    const std::string_view bytes = sink_.bytes;
    std::size_t from = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      out.copied_raw(bytes.substr(from, cuts[i] - from));
      at_cut(i);
      from = cuts[i];
    }
    out.copied_raw(bytes.substr(from));
    clear();
  }
  // Forgets every held line.
  void clear() { sink_.bytes.clear(); }
  // Hands over every held line, then holds none.
  std::string take() {
    writer_.flush();
    std::string bytes = std::move(sink_.bytes);
    sink_.bytes.clear();
    return bytes;
  }

 private:
  // Appends each block it is handed to `bytes`.
  struct string_sink final : block_sink {
    string_sink() = default;
    string_sink(const string_sink& other) : bytes(other.bytes) {}
    std::span<char> block() override { return block_; }
    bool hand_over(std::size_t used) override {
      bytes.append(block_, used);
      return true;
    }
    std::string bytes;
    char block_[1024];
  };

  string_sink sink_;
  line_writer writer_;
};

}  // namespace kalvetta
