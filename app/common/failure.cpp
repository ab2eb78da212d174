/*
 * Turns failures into one-line messages for the user, taking the system's error where there is
 * one.
 */
#include "app/common/failure.h"

#include <new>

#include "app/common/platform.h"

namespace kalvetta {

// `action` is kept as a view, so its text must outlive the failure, as a literal does; the name
// and the reason are copied.
file_failure failure_of(std::string_view action, std::string_view name, std::error_code error,
                        std::string_view reason) {
  return {action, std::string(name), error, std::string(reason)};
}

void report(std::ostream& err, std::string_view program, const file_failure& failure) {
  err << program << ": cannot " << failure.action << ' ' << failure.name << ": "
      << (failure.error ? error_text(failure.error) : failure.reason) << '\n';
  err.flush();
}

std::string exception_text(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return std::make_error_code(std::errc::not_enough_memory).message();
  }
  // error_text is used since what() may put other text before the system's message.
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
    return error_text(system->code());
  }
  return error.what();
}

}  // namespace kalvetta
