// Bit masks of the bytes that the line scanner looks for, 64 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kalvetta {

// Bit i of each mask stands for byte i of a 64-byte chunk.
struct chunk_masks {
  std::uint64_t newlines = 0;    // LF
  std::uint64_t bare_lf = 0;     // LF without a CR before it
  std::uint64_t candidates = 0;  // '=' after a key's last letter: 'm', 'h', 'y' or 'c'
};

// Fills out[0..chunks) with the masks of the 64-byte chunks from `p` on,
// with the widest vector instructions this processor has. The byte before
// `p` must be readable, and so must the last chunk whole.
void find_masks(const char* p, std::size_t chunks, chunk_masks* out);

// The ways find_masks can take, for tests that compare them; each is null
// where this build or processor lacks it.
struct mask_finders {
  void (*portable)(const char*, std::size_t, chunk_masks*);
  void (*sse2)(const char*, std::size_t, chunk_masks*);
  void (*avx2)(const char*, std::size_t, chunk_masks*);
};
mask_finders available_mask_finders();

}  // namespace kalvetta
