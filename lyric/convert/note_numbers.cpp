#include "lyric/convert/note_numbers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kalvetta {
namespace {

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An unsigned product of up to 128 bits.
struct wide {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

// a < 2^32, b < 2^64 with the result below 2^96: enough for a 32-bit
// magnitude times a 53-bit significand.
wide multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t low = a * (b & 0xffffffffu);
  const std::uint64_t high = a * (b >> 32);
  wide w;
  w.lo = low + (high << 32);
  w.hi = (high >> 32) + (w.lo < low ? 1 : 0);
  return w;
}

int bit_length(const wide& w) {
  return w.hi != 0 ? 128 - std::countl_zero(w.hi) : 64 - std::countl_zero(w.lo);
}

// Rounds `w` to 64 significant bits, ties to even; returns the significand
// and adds the dropped bit count to `exponent`.
std::uint64_t round_to_64_bits(const wide& w, int& exponent) {
  const int shift = bit_length(w) - 64;
  if (shift <= 0) return w.lo;
  // The product never exceeds 96 bits, so shift < 64.
  std::uint64_t q = (w.lo >> shift) | (w.hi << (64 - shift));
  const std::uint64_t rest = w.lo & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  exponent += shift;
  if (rest > half || (rest == half && (q & 1) != 0)) {
    if (++q == 0) {
      q = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return q;
}

// The magnitude at which a number no longer fits 32 bits, the most a
// scanned magnitude is taken as.
constexpr std::int64_t number_limit = std::int64_t{1} << 31;

struct written_number {
  std::int64_t magnitude = 0;  // past number_limit, it stops growing
  bool negative = false;
};

// Reads a number as C's atoi does, up to the first digit that takes it past
// number_limit.
written_number scan_number(std::string_view line, std::size_t i) {
  while (i < line.size() && is_c_space(line[i])) ++i;
  written_number number;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    number.negative = line[i] == '-';
    ++i;
  }
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (number.magnitude <= number_limit)
      number.magnitude = number.magnitude * 10 + (line[i] - '0');
  }
  return number;
}

}  // namespace

std::int32_t read_held_number(std::string_view line, std::size_t offset) {
  const written_number number = scan_number(line, offset);
  const std::int64_t magnitude = std::min(number.magnitude, number_limit);
  if (number.negative) return static_cast<std::int32_t>(-magnitude);
  return magnitude == number_limit ? std::numeric_limits<std::int32_t>::max()
                                   : static_cast<std::int32_t>(magnitude);
}

bool held_number_fits(std::string_view line, std::size_t offset) {
  const written_number number = scan_number(line, offset);
  return number.negative ? number.magnitude <= number_limit : number.magnitude < number_limit;
}

std::int32_t release_length(std::int32_t lengthn) { return lengthn > 240 ? 120 : lengthn / 2; }

std::int32_t scale_intensity(std::int32_t intensityn, double rate) {
  const auto bits = std::bit_cast<std::uint64_t>(rate);
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0x7ff) return int32_min;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  int exponent = biased == 0 ? -1074 : biased - 1075;
  if (intensityn == 0 || significand == 0) return 0;

  const bool negative = (intensityn < 0) != ((bits >> 63) != 0);
  const auto magnitude = static_cast<std::uint64_t>(std::abs(std::int64_t{intensityn}));
  const std::uint64_t q = round_to_64_bits(multiply(magnitude, significand), exponent);

  std::uint64_t whole = 0;
  if (exponent >= 0) {
    if (exponent >= 32 || q >= (std::uint64_t{1} << 32)) return int32_min;
    whole = q << exponent;
  } else if (exponent > -64) {
    whole = q >> -exponent;
  }
  if (whole >= (std::uint64_t{1} << 31)) return int32_min;
  const auto value = static_cast<std::int32_t>(whole);
  return negative ? -value : value;
}

}  // namespace kalvetta
