// Opening a file to read, and reading one whole.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "app/common/platform.h"

namespace kalvetta {

// Opens `path` in `file`; a folder is refused with std::errc::is_a_directory,
// as some systems would open it and fail only at the first read.
std::error_code open_to_read(input_file& file, const std::filesystem::path& path);

// Reads the whole file `path` into `bytes`; on failure returns why.
std::error_code read_whole_file(const std::filesystem::path& path, std::string& bytes);

}  // namespace kalvetta
