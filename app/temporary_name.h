// Names for the files an output is written to before it takes its own name.
#pragma once

#include <filesystem>

namespace kalvetta {

// A name beside `output`, in the same folder, that no file has yet.
std::filesystem::path temporary_beside(const std::filesystem::path& output);

}  // namespace kalvetta
