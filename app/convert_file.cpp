#include "app/convert_file.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "app/platform.h"
#include "app/temporary_output.h"
#include "app/write_behind.h"

namespace fs = std::filesystem;

namespace kalvetta {
namespace {

// `error` is an errno value, or 0 or -1 when the cause is not known.
std::string reason_from_errno(int error, std::string_view fallback) {
  if (error <= 0) return std::string(fallback);
  return std::generic_category().message(error);
}

void report(std::ostream& err, std::string_view what, std::string_view name,
            std::string_view reason) {
  err << failure_line(what, name, reason);
  err.flush();
}

bool open_input(std::ifstream& in, const fs::path& path, std::string_view name, std::ostream& err) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    report(err, "read", name, std::make_error_code(std::errc::is_a_directory).message());
    return false;
  }
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in.is_open()) {
    report(err, "read", name, reason_from_errno(errno, "it cannot be opened"));
    return false;
  }
  return true;
}

bool convert_into(stream_converter& converter, write_behind_file& file, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err) {
  std::ifstream in;
  if (!open_input(in, path_from_arg(input), input, err)) return false;

  temporary_output temporary;
  const std::error_code created = temporary.create(
      path_from_arg(output), [&](const fs::path& path) { return file.create_new(path); });
  if (created) {
    report(err, "write", output, reason_from(created, "it cannot be created"));
    return false;
  }
  std::error_code ignored;
  if (fs::exists(path_from_arg(output), ignored)) file.store_early();

  convert_result result{};
  int read_error = 0;
  try {
    errno = 0;
    result = converter.convert(state, in, file);
    // errno now holds the cause of a failed read.
    read_error = errno;
  } catch (...) {
    // Closed first, as Windows removes no open file.
    file.close();
    throw;
  }
  const std::error_code write_error = file.close();
  if (result == convert_result::read_failed) {
    report(err, "read", input, reason_from_errno(read_error, "reading failed"));
    return false;
  }
  if (result == convert_result::write_failed || write_error) {
    report(err, "write", output, reason_from(write_error, "writing failed"));
    return false;
  }
  if (const std::string reason = temporary.commit(); !reason.empty()) {
    report(err, "write", output, reason);
    return false;
  }
  return true;
}

}  // namespace

std::string reason_from(const std::error_code& error, std::string_view fallback) {
  if (!error || error.value() == -1) return std::string(fallback);
  return error_text(error);
}

std::string failure_line(std::string_view what, std::string_view name, std::string_view reason) {
  std::string line = "kalvetta: cannot ";
  line.append(what).append(" ").append(name).append(": ").append(reason).append("\n");
  return line;
}

std::string exception_text(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return std::make_error_code(std::errc::not_enough_memory).message();
  }
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
    return error_text(system->code());
  }
  return error.what();
}

bool convert_file(stream_converter& converter, write_behind_file& file, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err) {
  try {
    return convert_into(converter, file, state, input, output, err);
  } catch (const std::exception& error) {
    report(err, "convert", input, exception_text(error));
    return false;
  }
}

}  // namespace kalvetta
