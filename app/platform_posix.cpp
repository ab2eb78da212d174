#include <string>
#include <system_error>

#include "app/platform.h"

namespace kalvetta {

std::filesystem::path path_from_arg(std::string_view arg) {
  return std::filesystem::path(std::string(arg));
}

std::string replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return ec ? ec.message() : std::string();
}

console_session::console_session() = default;
console_session::~console_session() = default;

}  // namespace kalvetta
