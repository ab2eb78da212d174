// What differs between systems: how an argument names a file.
#pragma once

#include <filesystem>
#include <string_view>

namespace kalvetta {

// The file that the argument `arg` names, as the system spells it.
std::filesystem::path path_from_arg(std::string_view arg);

}  // namespace kalvetta
