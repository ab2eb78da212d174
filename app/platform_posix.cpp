/*
 * Implements file output and replacement on POSIX calls, reporting failures as error codes or
 * text. Both ways of opening a file first close the one held, then share one helper that stores
 * the new descriptor in the handle. Writing uses that handle until close marks it as closed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "app/platform.h"

namespace kalvetta {
namespace {

// Must be called straight after the failing call, before another one changes errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

std::error_code open_file(const std::filesystem::path& path, int flags, std::intptr_t& handle) {
  const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return last_error();
  handle = fd;
  return {};
}

}  // namespace

std::filesystem::path path_from_arg(std::string_view arg) {
  return std::filesystem::path(std::string(arg));
}

std::string replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return ec ? ec.message() : std::string();
}

std::string error_text(const std::error_code& error) { return error.message(); }

std::error_code output_file::open(const std::filesystem::path& path) {
  close();
  return open_file(path, O_TRUNC, handle_);
}

// O_EXCL together with O_CREAT makes this fail when the name already exists, so an existing file
// is never emptied.
std::error_code output_file::create_new(const std::filesystem::path& path) {
  close();
  return open_file(path, O_EXCL, handle_);
}

// One call may write only part of the data: if 4 of 10 bytes go out, the next pass offers the
// remaining 6. A write of 0 bytes counts as an error, since retrying it could loop for ever.
std::error_code output_file::write(const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

std::error_code output_file::close() {
  if (handle_ == closed) return {};
  const int fd = static_cast<int>(handle_);
  // Cleared before the system call, so a failed close is not repeated on a number that may by then
  // belong to another file.
  handle_ = closed;
  // The descriptor is gone after any close, also one that reports EINTR.
  if (::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

console_session::console_session() = default;
console_session::~console_session() = default;

}  // namespace kalvetta
