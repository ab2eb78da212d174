// The arguments that ask about the program instead of giving it files.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kalvetta {

// The version of this build, as the project's CMake file states it.
std::string_view program_version();

// When `args` is only "--help" or "-h", writes `usage`; when it is only
// "--version", writes "`name` VERSION" and a line end. Returns whether it
// answered so; any other arguments are left to the program.
bool answer_usage_request(const std::vector<std::string>& args, std::string_view name,
                          std::string_view usage, std::ostream& out);

}  // namespace kalvetta
