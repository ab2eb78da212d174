#include "app/convert_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/platform.h"
#include "app/temporary_name.h"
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
  err << "kalvetta: cannot " << what << ' ' << name << ": " << reason << '\n';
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

}  // namespace

bool convert_file(stream_converter& converter, write_behind_file& file, vcv_state& state,
                  std::string_view input, std::string_view output, std::ostream& err) {
  std::ifstream in;
  if (!open_input(in, path_from_arg(input), input, err)) return false;

  const fs::path target = path_from_arg(output);
  const fs::path temporary = temporary_beside(target);
  if (const int error = file.open(temporary); error != 0) {
    report(err, "write", output, reason_from_errno(error, "it cannot be created"));
    return false;
  }

  errno = 0;
  const convert_result result = converter.convert(state, in, file);
  // errno now holds the cause of a failed read.
  const int read_error = errno;
  const int write_error = file.close();
  bool ok = false;
  if (result == convert_result::read_failed) {
    report(err, "read", input, reason_from_errno(read_error, "reading failed"));
  } else if (result == convert_result::write_failed || write_error != 0) {
    report(err, "write", output, reason_from_errno(write_error, "writing failed"));
  } else {
    const std::string reason = replace_file(temporary, target);
    if (!reason.empty()) {
      report(err, "write", output, reason);
    } else {
      ok = true;
    }
  }
  if (!ok) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
  return ok;
}

}  // namespace kalvetta
