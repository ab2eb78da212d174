// Where converted output goes: blocks of bytes, handed over as they fill.
#pragma once

#include <cstddef>
#include <ostream>
#include <span>

namespace kalvetta {

// Takes the blocks that a line_writer fills, and gives it the next one.
class block_sink {
 public:
  virtual ~block_sink() = default;

  // The block to fill next; never smaller than 64 bytes.
  virtual std::span<char> block() = 0;
  // Passes on the first `used` bytes of the block that block() gave last;
  // false once the output has failed.
  virtual bool hand_over(std::size_t used) = 0;
};

// Writes each block to a stream and fills the same block again.
class ostream_sink final : public block_sink {
 public:
  // `block` is the caller's and must outlive the sink.
  ostream_sink(std::ostream& out, std::span<char> block) : out_(out), block_(block) {}

  std::span<char> block() override { return block_; }
  bool hand_over(std::size_t used) override {
    out_.write(block_.data(), static_cast<std::streamsize>(used));
    return !out_.fail();
  }

 private:
  std::ostream& out_;
  std::span<char> block_;
};

}  // namespace kalvetta
