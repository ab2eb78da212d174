/*
 * Pins the integers that read_held_number, release_length and scale_intensity return, with tables
 * of inputs and expected results that reach both ends of the 32-bit range. The three are tested
 * apart and share only the two limits below. scale_intensity is checked twice: against worked
 * values, then against a long double reference on two million generated pairs where long double
 * has a 64-bit mantissa.
 */
#include "lyric/convert/note_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace kalvetta {
namespace {

constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

// The offset is the length of the key with its "=", 7 for "Length=" and 10 for "Intensity=", and
// reading starts exactly there. In "  Length=480" offset 7 falls on the "h", so the result is 0.
// Numbers past either end of the range clamp to the nearest limit.
TEST(ReadHeldNumber, ReadsLikeAtoiAtAFixedOffset) {
  struct example {
    const char* line;
    std::size_t offset;
    std::int32_t value;
  };
  const example examples[] = {
      {"Length=480", 7, 480},
      {"Length=480.5", 7, 480},
      {"Length=-5", 7, -5},
      {"Length=+7", 7, 7},
      {"Length= \t12", 7, 12},
      {"Length=", 7, 0},
      {"Length=abc", 7, 0},
      {"Length=- 5", 7, 0},
      {"Length=00000000000000000000123", 7, 123},
      {"  Length=480", 7, 0},  // the number is not looked for after the key
      {"xLength=480", 7, 0},
      {"Length=2147483647", 7, int32_max},
      {"Length=2147483648", 7, int32_max},
      {"Length=99999999999999999999", 7, int32_max},
      {"Length=-2147483648", 7, int32_min},
      {"Length=-2147483649", 7, int32_min},
      {"Length=-99999999999999999999", 7, int32_min},
      {"Intensity=90", 10, 90},
      {"Intensity=", 10, 0},
      {"Intensity=100 NoteNum=60", 10, 100},
  };
  for (const example& e : examples) {
    EXPECT_EQ(read_held_number(e.line, e.offset), e.value) << e.line;
  }
}

// Halving truncates toward zero: 239 gives 119 and -5 gives -2, not -3. From 240 up the cap of 120
// decides, while negative lengths have no lower cap.
TEST(ReleaseLength, IsHalfTheRestButAtMost120) {
  const std::pair<std::int32_t, std::int32_t> examples[] = {
      {480, 120},
      {241, 120},
      {240, 120},
      {239, 119},
      {100, 50},
      {1, 0},
      {0, 0},
      {-5, -2},
      {-1, 0},
      {int32_max, 120},
      {int32_min, int32_min / 2},
  };
  for (const auto& [lengthn, lengthx] : examples) {
    EXPECT_EQ(release_length(lengthn), lengthx) << lengthn;
  }
}

// The product must keep 64 bits of mantissa until it is truncated. 100 * 0.7 lies just under 70: a
// double product rounds up to 70, while the wider one stays below and gives 69. A product that is
// NaN or out of range gives int32_min whatever its sign, so int32_max * 2.0 does too.
TEST(ScaleIntensity, TruncatesTheExtendedProduct) {
  struct example {
    std::int32_t intensity;
    double rate;
    std::int32_t expected;
  };
  const example examples[] = {
      {100, 0.7, 69},  // 0.7 is a little below 7/10
      {100, 0.3, 29},
      {100, 0.6, 59},
      {100, 0.8, 80},
      {90, 0.8, 72},
      {85, 1.5, 127},
      {100, 1.0, 100},
      {100, 80.0, 8000},
      {0, 0.8, 0},
      {-100, 0.8, -80},
      {100, -0.8, -80},
      {-100, -0.7, 69},
      {3, -0.1, 0},
      {100, 0.0, 0},
      {100, -0.0, 0},
      {100, 1e-300, 0},
      {100, std::numeric_limits<double>::denorm_min(), 0},
      {int32_max, 1.0, int32_max},
      {int32_min, 1.0, int32_min},
      {int32_max, 2.0, int32_min},
      {1 << 30, 2.0, int32_min},
      {100, 1e300, int32_min},
      {-100, 1e300, int32_min},
      {100, std::numeric_limits<double>::infinity(), int32_min},
      {0, std::numeric_limits<double>::quiet_NaN(), int32_min},
      // Exact product 2147483647 - 2^-22: below the integer in 64 bits too.
      {int32_max, std::nextafter(1.0, 0.0), int32_max - 1},
      // Exact product 1717946505 - 4e-11: rounded up to the integer in 64 bits.
      {2147433132, 0.7999999997205967, 1717946505},
  };
  for (const example& e : examples) {
    EXPECT_EQ(scale_intensity(e.intensity, e.rate), e.expected) << e.intensity << " * " << e.rate;
  }
}

// Where long double is the x87 80-bit format, its product is the reference.
TEST(ScaleIntensity, AgreesWithX87ExtendedPrecision) {
  if constexpr (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "long double is not the x87 80-bit format here";
  } else {
    const auto reference = [](std::int32_t n, double rate) {
      const long double product = static_cast<long double>(n) * static_cast<long double>(rate);
      const long double whole = std::trunc(product);
      // Converting an out-of-range value to an integer is undefined, so the range is tested first;
      // written as a negation, the test also catches NaN.
      if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return int32_min;
      return static_cast<std::int32_t>(whole);
    };
    std::mt19937_64 random(20261222);
    std::uniform_int_distribution<std::int32_t> any_int(int32_min, int32_max);
    std::uniform_int_distribution<std::int32_t> small_int(-2000, 2000);
    std::uniform_real_distribution<double> ratio(0.0, 4.0);
    std::uniform_int_distribution<int> tenths(0, 40);
    std::uniform_int_distribution<std::uint64_t> any_bits;
    for (int i = 0; i < 2'000'000; ++i) {
      // Even rounds draw from the full range and odd ones from -2000 to 2000, so cases 0 and 2
      // below get any integer and cases 1 and 3 a small one.
      const std::int32_t n = (i % 2 == 0) ? any_int(random) : small_int(random);
      double rate = 0;
      switch (i % 4) {
        case 0:
          rate = ratio(random);
          break;
        case 1:
          rate = tenths(random) / 10.0;
          break;
        case 2:
          // One step below a whole number is where rounding before truncation would change the
          // result.
          rate = std::nextafter(std::round(ratio(random)), 0.0);
          break;
        default:
          // Any bit pattern with an exponent between 2^-40 and 2^40.
          rate = std::ldexp(1.0 + static_cast<double>(any_bits(random) >> 12) * 0x1p-52,
                            static_cast<int>(any_bits(random) % 81) - 40);
          if (any_bits(random) % 2 == 0) rate = -rate;
      }
      ASSERT_EQ(scale_intensity(n, rate), reference(n, rate)) << n << " * " << rate;
    }
  }
}

}  // namespace
}  // namespace kalvetta
