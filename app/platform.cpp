#include "app/platform.h"

#include <string>

namespace kalvetta {

std::filesystem::path path_from_arg(std::string_view arg) {
  // Arguments are raw bytes here, and so are the names of files.
  return std::filesystem::path(std::string(arg));
}

}  // namespace kalvetta
