#include "app/common/usage.h"

namespace kalvetta {

std::string_view program_version() { return KALVETTA_VERSION; }

bool answer_usage_request(const std::vector<std::string>& args, std::string_view name,
                          std::string_view usage, std::ostream& out) {
  if (args.size() != 1) return false;
  if (args[0] == "--help" || args[0] == "-h") {
    out << usage;
  } else if (args[0] == "--version") {
    out << name << ' ' << program_version() << '\n';
  } else {
    return false;
  }
  out.flush();
  return true;
}

}  // namespace kalvetta
