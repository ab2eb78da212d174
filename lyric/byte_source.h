// Where converted input comes from: bytes read a block at a time.
#pragma once

#include <cstddef>
#include <optional>

namespace kalvetta {

// Hands out the bytes of one input in the order they come.
class byte_source {
 public:
  virtual ~byte_source() = default;

  // Reads up to `size` bytes into `to`: how many came, 0 at the end of the
  // input, or nothing when reading failed.
  virtual std::optional<std::size_t> read(char* to, std::size_t size) = 0;
};

}  // namespace kalvetta
