#include "app/common/console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "lyric/text/byte_order_mark.h"

namespace kalvetta {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skip_spaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  return text.substr(i);
}

// Whether `number`, a decimal number that from_chars found out of range, is
// too small rather than too large: the power of ten of its first significant
// digit is negative.
bool underflows(std::string_view number) {
  const std::size_t e = std::min(number.find_first_of("eE"), number.size());
  const std::string_view mantissa = number.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  long long power = first < point ? static_cast<long long>(point - first) - 1
                                  : -static_cast<long long>(first - point);
  long long exponent = 0;
  std::string_view digits = e < number.size() ? number.substr(e + 1) : std::string_view();
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  // Far beyond any double's range, so a longer exponent changes nothing.
  constexpr long long limit = 1'000'000'000;
  for (const char c : digits) exponent = std::min(limit, exponent * 10 + (c - '0'));
  power += negative ? -exponent : exponent;
  return power < 0;
}

}  // namespace

void write_greeting(std::ostream& out) {
  out << "Kalvetta by Orsembe\n"
         "Thank you for using.\n"
         "Please enter the Volume Compared to the Previous Note.\n";
  out.flush();
}

std::optional<double> parse_ratio(std::string_view entry) {
  std::string_view text = skip_spaces(entry);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would also take "inf", "nan" or a second sign here.
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) {
    return std::nullopt;
  }
  double value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range &&
      underflows(
          std::string_view(text.data(), static_cast<std::size_t>(result.ptr - text.data())))) {
    // A number too small for a double is the nearest one there is.
    value = 0;
  } else if (result.ec != std::errc{} || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

bool has_decimal_comma(std::string_view entry) {
  std::string_view text = skip_spaces(entry);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  double value = 0;
  const char* const end = text.data() + text.size();
  const char* const after =
      std::from_chars(text.data(), end, value, std::chars_format::general).ptr;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return after != text.data() && end - after >= 2 && digit(after[-1]) && after[0] == ',' &&
         digit(after[1]);
}

std::optional<double> read_ratio(std::istream& in, std::ostream& out) {
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // Windows PowerShell may send a byte-order mark before piped text.
    const std::string_view entry = first ? skip_byte_order_mark(line) : std::string_view(line);
    first = false;
    if (skip_spaces(entry).empty()) continue;
    if (has_decimal_comma(entry)) {
      out << "Please write the number with a point, such as 0.8.\n";
      out.flush();
      continue;
    }
    if (const auto ratio = parse_ratio(entry)) return ratio;
    out << "Please enter a number, such as 0.8.\n";
    out.flush();
  }
  return std::nullopt;
}

}  // namespace kalvetta
