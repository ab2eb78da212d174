/*
 * Defines an error category of its own with a single message, whatever the code.
 */
#include "app/common/not_regular_file.h"

#include <string>

namespace kalvetta {
namespace {

class not_regular_file_category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "kalvetta file"; }
  std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::error_code not_regular_file_error() {
  // Error categories compare by address, so every code must share this one instance.
  static const not_regular_file_category category;
  return {1, category};
}

}  // namespace kalvetta
