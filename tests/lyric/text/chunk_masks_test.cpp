#include "lyric/text/chunk_masks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace kalvetta {
namespace {

bool operator==(const chunk_masks& a, const chunk_masks& b) {
  return a.newlines == b.newlines && a.bare_lf == b.bare_lf && a.candidates == b.candidates;
}

TEST(ChunkMasks, EveryWayAgreesWithThePortableOne) {
  // Bytes drawn mostly from those the masks look at, so that every mask has
  // bits, at every position and across the 16- and 32-byte halves.
  const std::string alphabet = "\n\r=mhycLNIa\0\xff"s;
  std::mt19937 random(11);
  constexpr std::size_t chunks = 40;
  std::string bytes(1 + 64 * chunks, '\0');
  for (char& c : bytes) c = alphabet[random() % alphabet.size()];
  const char* const start = bytes.data() + 1;  // the byte before is read too

  const mask_finders all = available_mask_finders();
  ASSERT_NE(all.portable, nullptr);
  std::vector<chunk_masks> expected(chunks), got(chunks);
  all.portable(start, chunks, expected.data());
  for (const auto finder : {all.sse2, all.avx2}) {
    if (finder == nullptr) continue;
    finder(start, chunks, got.data());
    for (std::size_t c = 0; c < chunks; ++c) EXPECT_TRUE(got[c] == expected[c]) << "chunk " << c;
  }
  find_masks(start, chunks, got.data());
  for (std::size_t c = 0; c < chunks; ++c) EXPECT_TRUE(got[c] == expected[c]) << "chunk " << c;

  // The portable masks, bit by bit, against the bytes themselves.
  for (std::size_t i = 0; i < 64 * chunks; ++i) {
    const chunk_masks& m = expected[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    const char c = start[i];
    const char before = start[static_cast<std::ptrdiff_t>(i) - 1];
    EXPECT_EQ((m.newlines & bit) != 0, c == '\n') << i;
    EXPECT_EQ((m.bare_lf & bit) != 0, c == '\n' && before != '\r') << i;
    const bool key_end = before == 'm' || before == 'h' || before == 'y' || before == 'c';
    EXPECT_EQ((m.candidates & bit) != 0, c == '=' && key_end) << i;
  }
}

}  // namespace
}  // namespace kalvetta
