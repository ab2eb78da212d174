// Writing new contents over a file that another program hands over and
// reads back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kalvetta {

// Puts `bytes` in the place of `target` in one step: they go to a temporary
// file beside it, which then replaces it. Where that cannot be done (no file
// can be added to the folder, or on Windows the program that handed the
// file over still holds it open), they are copied into `target` itself, and
// should that copy fail, `original` is written back. Returns why it failed,
// else an empty string; no temporary file is left either way.
std::string write_over(const std::filesystem::path& target, std::string_view bytes,
                       std::string_view original);

}  // namespace kalvetta
