#include "app/common/temporary_output.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "app/common/interrupt.h"
#include "app/common/platform.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

constexpr std::size_t long_name_length = 22;  // ".kalvetta-XXXXXXXX.tmp"
constexpr std::size_t shortest_name = 8;      // as "_VCV.ust", the shortest output
constexpr int short_name_tries = 64;

}  // namespace

std::string temporary_name(std::size_t target_length, std::uint32_t random) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random));
  if (target_length >= long_name_length) return std::string(".kalvetta-") + digits + ".tmp";
  const std::size_t length = target_length < shortest_name ? shortest_name : target_length;
  // ".kv", as many of the digits as fit, ".tmp".
  return ".kv" + std::string(digits, std::min<std::size_t>(8, length - 7)) + ".tmp";
}

std::error_code temporary_output::create(const fs::path& target, const creator& create_new) {
  discard();
  static std::mt19937 random{std::random_device{}()};
  const std::size_t room = target.filename().native().size();
  for (int attempt = 0; attempt < 2 * short_name_tries; ++attempt) {
    // When the short names are all taken, a long one still fits nearly
    // everywhere.
    const std::size_t length = attempt < short_name_tries ? room : long_name_length;
    fs::path candidate =
        target.parent_path() / temporary_name(length, static_cast<std::uint32_t>(random()));
    const interrupts_held held;
    const std::error_code error = create_new(candidate);
    if (error == std::errc::file_exists) continue;
    if (error) return error;
    target_ = target;
    path_ = std::move(candidate);
    remove_on_interrupt(path_);
    return {};
  }
  return std::make_error_code(std::errc::file_exists);
}

std::string temporary_output::commit() {
  const interrupts_held held;
  take_mode_of_target();
  std::string reason = replace_file(path_, target_);
  if (reason.empty()) {
    path_.clear();
    remove_on_interrupt({});
  }
  return reason;
}

void temporary_output::take_mode_of_target() const {
  std::error_code error;
  const fs::file_status target = fs::status(target_, error);
  // A target that is not there (never was, or went while the output was
  // written) leaves the mode that a new file gets.
  if (error || !fs::exists(target)) return;
  // Only the permissions: a set-user-ID, set-group-ID or sticky bit is not
  // handed on to a file another program wrote.
  fs::permissions(path_, target.permissions() & fs::perms::all, error);
}

void temporary_output::discard() noexcept {
  if (path_.empty()) return;
  const interrupts_held held;
  std::error_code ignored;
  fs::remove(path_, ignored);
  path_.clear();
  remove_on_interrupt({});
}

}  // namespace kalvetta
