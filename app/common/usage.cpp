/*
 * Looks for the first help or version request among the arguments that the rule admits, and prints
 * the answer to it.
 */
#include "app/common/usage.h"

#include <algorithm>

namespace kalvetta {
namespace {

bool asks_usage(std::string_view arg) {
  return arg == "--help" || arg == "-h" || arg == "--version";
}

}  // namespace

std::string_view program_version() { return KALVETTA_VERSION; }

bool answer_usage_request(const std::vector<std::string>& args, usage_rule rule,
                          std::string_view name, std::string_view usage, std::ostream& out) {
  auto end = args.end();
  if (rule == usage_rule::sole_argument && args.size() != 1) return false;
  // Without a "--" this stays the end of the list; with one, a later "--help" is left to the
  // program.
  if (rule == usage_rule::before_double_dash) end = std::find(args.begin(), end, "--");
  const auto asked = std::find_if(args.begin(), end, asks_usage);
  if (asked == end) return false;
  if (*asked == "--version") {
    out << name << ' ' << program_version() << '\n';
  } else {
    out << usage;
  }
  out.flush();
  return true;
}

}  // namespace kalvetta
