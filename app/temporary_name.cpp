#include "app/temporary_name.h"

#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace kalvetta {

// Draws random numbers until a name is free, such as song.ust.4071.tmp for song.ust.
fs::path temporary_beside(const fs::path& output) {
  static std::mt19937_64 random{std::random_device{}()};
  for (;;) {
    fs::path candidate = output;
    candidate += ".";
    candidate += std::to_string(random() % 100000000);
    candidate += ".tmp";
    std::error_code ec;
    // The link itself is checked, so a dangling link counts as taken.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

}  // namespace kalvetta
