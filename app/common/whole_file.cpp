/*
 * Reads a file in fixed steps into a growing string, after turning folders away.
 */
#include "app/common/whole_file.h"

namespace kalvetta {

std::error_code open_to_read(input_file& file, const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  return file.open(path);
}

std::error_code read_whole_file(const std::filesystem::path& path, std::string& bytes) {
  input_file file;
  // Returning here leaves the old contents of `bytes` untouched.
  if (const std::error_code error = open_to_read(file, path)) return error;
  constexpr std::size_t step = std::size_t{1} << 16;
  bytes.clear();
  for (;;) {
    const std::size_t size = bytes.size();
    bytes.resize(size + step);
    const std::optional<std::size_t> got = file.read(bytes.data() + size, step);
    // Drops the unfilled tail, also after a failed read; a short read just leads to another.
    bytes.resize(size + got.value_or(0));
    if (!got) return file.error();
    if (*got == 0) return {};
  }
}

}  // namespace kalvetta
