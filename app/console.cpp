/*
 * Prompts for one number on a stream and reads lines until one of them parses or the input ends.
 * The parser works on views into the line and answers unusable text with nothing, which makes the
 * reading loop ask again; the end of the input is the only way out without a number.
 */
#include "app/console.h"

#include <charconv>
#include <cmath>
#include <string>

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

}  // namespace

void write_greeting(std::ostream& out) {
  out << "Kalvetta by Orsembe\n"
         "Thank you for using.\n"
         "Please enter the Volume Compared to the Previous Note.\n";
  out.flush();
}

std::optional<double> parse_ratio(std::string_view entry) {
  std::string_view text = skip_spaces(entry);
  // The sign is taken off by hand because from_chars accepts no leading plus: "-.5" is parsed as
  // ".5" and negated at the end.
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
  // Text after the number is not looked at, so "0.8 times" gives 0.8; a value too large for a
  // double sets `ec`.
  if (result.ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> read_ratio(std::istream& in, std::ostream& out) {
  std::string entry;
  while (std::getline(in, entry)) {
    if (skip_spaces(entry).empty()) continue;
    if (const auto ratio = parse_ratio(entry)) return ratio;
    out << "Please enter a number, such as 0.8.\n";
    out.flush();
  }
  return std::nullopt;
}

}  // namespace kalvetta
