// The arguments that ask about the program instead of giving it files.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kalvetta {

// The version of this build, as the project's CMake file states it.
std::string_view program_version();

// Where a program looks for "--help", "-h" and "--version".
enum class usage_rule {
  sole_argument,       // only as the one argument: the plugin takes one file
  before_double_dash,  // anywhere before a "--", whatever else is given
};

// When `args` asks for it by `rule`, writes `usage` for "--help" or "-h",
// or "`name` VERSION" and a line end for "--version", whichever comes
// first. Returns whether it answered so; other arguments are left to the
// program.
bool answer_usage_request(const std::vector<std::string>& args, usage_rule rule,
                          std::string_view name, std::string_view usage, std::ostream& out);

}  // namespace kalvetta
