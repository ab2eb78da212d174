/*
 * Turns each 64-byte chunk into three bit masks that mark line ends and possible key ends. A plain
 * loop and two vector versions, working on 16 or 32 bytes at a time, produce the same masks. The
 * first call of find_masks picks the widest version available, and later calls go straight to it
 * through a stored pointer.
 */
#include "lyric/text/chunk_masks.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KALVETTA_SSE2 1
#endif
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
// Needs a compiler with per-function targets and a processor test at run time, so that the rest of
// the build need not require AVX2.
#define KALVETTA_AVX2 1
#endif

namespace kalvetta {
namespace {

bool is_key_end(char c) { return c == 'm' || c == 'h' || c == 'y' || c == 'c'; }

void find_masks_portable(const char* p, std::size_t chunks, chunk_masks* out) {
  for (std::size_t c = 0; c < chunks; ++c, p += 64) {
    chunk_masks m;
    for (int i = 0; i < 64; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (p[i] == '\n') {
        m.newlines |= bit;
        // At i = 0 this reads the last byte of the previous chunk, or the byte before `p`, so a CR
        // LF split across chunks still counts as a pair.
        if (p[i - 1] != '\r') m.bare_lf |= bit;
      } else if (p[i] == '=' && is_key_end(p[i - 1])) {
        m.candidates |= bit;
      }
    }
    out[c] = m;
  }
}

#ifdef KALVETTA_SSE2
void find_masks_sse2(const char* p, std::size_t chunks, chunk_masks* out) {
  // Moves the 16 result bits to their place in the chunk: part i = 2 lands in bits 32 to 47.
  const auto bits = [](__m128i hits, int i) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
  };
  for (std::size_t c = 0; c < chunks; ++c, p += 64) {
    chunk_masks m;
    for (int i = 0; i < 4; ++i) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      // The same bytes shifted by one, so each lane holds the predecessor of the byte in that lane
      // of `b`.
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i - 1));
      const __m128i newline = _mm_cmpeq_epi8(b, _mm_set1_epi8('\n'));
      const __m128i key_end =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8('m')),
                                    _mm_cmpeq_epi8(before, _mm_set1_epi8('h'))),
                       _mm_or_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8('y')),
                                    _mm_cmpeq_epi8(before, _mm_set1_epi8('c'))));
      m.newlines |= bits(newline, i);
      // andnot inverts its first operand: this keeps the newlines whose predecessor is not a CR.
      m.bare_lf |= bits(_mm_andnot_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8('\r')), newline), i);
      m.candidates |= bits(_mm_and_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('=')), key_end), i);
    }
    out[c] = m;
  }
}
#endif

#ifdef KALVETTA_AVX2
__attribute__((target("avx2"))) void find_masks_avx2(const char* p, std::size_t chunks,
                                                     chunk_masks* out) {
  // The lambda is a function of its own, so it carries the target attribute too.
  const auto bits = [](__m256i hits, int i) __attribute__((target("avx2"))) {
    // A hit in the top byte makes the int negative; without the cast to unsigned, widening it
    // would set bits 32 to 63 as well.
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(hits)))
           << (32 * i);
  };
  for (std::size_t c = 0; c < chunks; ++c, p += 64) {
    chunk_masks m;
    for (int i = 0; i < 2; ++i) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
      const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i - 1));
      const __m256i newline = _mm256_cmpeq_epi8(b, _mm256_set1_epi8('\n'));
      const __m256i key_end =
          _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8('m')),
                                          _mm256_cmpeq_epi8(before, _mm256_set1_epi8('h'))),
                          _mm256_or_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8('y')),
                                          _mm256_cmpeq_epi8(before, _mm256_set1_epi8('c'))));
      m.newlines |= bits(newline, i);
      m.bare_lf |=
          bits(_mm256_andnot_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8('\r')), newline), i);
      m.candidates |=
          bits(_mm256_and_si256(_mm256_cmpeq_epi8(b, _mm256_set1_epi8('=')), key_end), i);
    }
    out[c] = m;
  }
}
#endif

using finder = void (*)(const char*, std::size_t, chunk_masks*);

finder best_finder() {
  const mask_finders all = available_mask_finders();
  if (all.avx2 != nullptr) return all.avx2;
  if (all.sse2 != nullptr) return all.sse2;
  return all.portable;
}

}  // namespace

mask_finders available_mask_finders() {
  mask_finders all{find_masks_portable, nullptr, nullptr};
#ifdef KALVETTA_SSE2
  all.sse2 = find_masks_sse2;
#endif
#ifdef KALVETTA_AVX2
  // Asked of the running processor, since AVX2 instructions would fault on one that lacks them.
  if (__builtin_cpu_supports("avx2")) all.avx2 = find_masks_avx2;
#endif
  return all;
}

void find_masks(const char* p, std::size_t chunks, chunk_masks* out) {
  // Initialised once, even when several threads make the first call together.
  static const finder best = best_finder();
  best(p, chunks, out);
}

}  // namespace kalvetta
