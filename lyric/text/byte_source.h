// Where converted input comes from: bytes read a block at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace kalvetta {

// Hands out the bytes of one input in the order they come.
class byte_source {
 public:
  virtual ~byte_source() = default;

  // Reads up to `size` bytes into `to`: how many came, 0 at the end of the
  // input, or nothing when reading failed.
  virtual std::optional<std::size_t> read(char* to, std::size_t size) = 0;
};

// Hands out the bytes of a text in memory, which must outlive it.
class memory_source final : public byte_source {
 public:
  explicit memory_source(std::string_view bytes) : rest_(bytes) {}

  std::optional<std::size_t> read(char* to, std::size_t size) override {
    const std::size_t got = std::min(size, rest_.size());
    if (got > 0) std::memcpy(to, rest_.data(), got);
    rest_.remove_prefix(got);
    return got;
  }

 private:
  std::string_view rest_;
};

}  // namespace kalvetta
