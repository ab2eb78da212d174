// How both programs tell the user that something could not be done to a
// file.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace kalvetta {

// Something that could not be done to a file: what, to which, and why.
struct file_failure {
  std::string_view action;  // "read", "write" or "convert"
  std::string name;         // the file, as the user named it or as it is printed
  std::error_code error;    // why, as the system said it
  std::string reason;       // why, when the system said nothing
};

// The failure to do `action` to `name`, for the system's `error`, or for
// `reason` when `error` is empty.
file_failure failure_of(std::string_view action, std::string_view name, std::error_code error,
                        std::string_view reason);

// Writes "PROGRAM: cannot ACTION NAME: REASON" and a line end to `err`.
void report(std::ostream& err, std::string_view program, const file_failure& failure);

// What an exception says to a user: "Cannot allocate memory" for
// std::bad_alloc, the error of a std::system_error, else its what().
std::string exception_text(const std::exception& error);

}  // namespace kalvetta
